// SPDX-License-Identifier: MIT
#include "ui/mainwindow/widgetmessenger.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

class TestWidgetMessenger : public QObject
{
    Q_OBJECT

private slots:
    void boxHoldsItsCaption_data();
    void boxHoldsItsCaption();
};

void TestWidgetMessenger::boxHoldsItsCaption_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << "plain" << QStringLiteral("ぴこれだ");
    QTest::newRow("error") << "error" << QStringLiteral("ぴこれだ");
    QTest::newRow("information with its caption") << "information" << QStringLiteral("確認");
    QTest::newRow("question") << "confirm" << QStringLiteral("確認");
    QTest::newRow("question after an error") << "confirmAfterError" << QStringLiteral("ぴこれだ");
}

void TestWidgetMessenger::boxHoldsItsCaption()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    WidgetMessenger messenger;
    QString shownCaption;
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownCaption = box->windowTitle();
        width = box->width();
        needed = captionRoomWidth(box);
        box->done(QMessageBox::No);
    });
    const QString text = QStringLiteral("YearLayout Error!");
    if (kind == QLatin1String("plain"))
        messenger.showPlain(text);
    else if (kind == QLatin1String("error"))
        messenger.showError(text);
    else if (kind == QLatin1String("information"))
        messenger.showInformation(text, caption);
    else if (kind == QLatin1String("confirm"))
        messenger.confirm(text);
    else
        messenger.confirmAfterError(text);
    QCOMPARE(shownCaption, caption);
    QVERIFY(needed > QFontMetrics(QApplication::font()).horizontalAdvance(caption));
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

QTEST_MAIN(TestWidgetMessenger)
#include "tst_widgetmessenger.moc"
