// SPDX-License-Identifier: MIT
// Where the main window opens from its stored position, and what it stores.
#include "calendarmodel.h"
#include "fakemessenger.h"
#include "mainwindow.h"
#include "settingsstore.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestWindowPosition : public QObject
{
    Q_OBJECT

private slots:
    void storedPosition_data();
    void storedPosition();
};

void TestWindowPosition::storedPosition_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("keptAsStored");
    QTest::newRow("on the screen") << "1500"
                                   << "3000" << true;
    // Only the caption's left end shows: it can still be taken with the mouse.
    QTest::newRow("mostly off to the right, caption reachable")
        << QString::number(15 * (QGuiApplication::primaryScreen()->availableGeometry().right() - 100)) << "1500"
        << true;
    QTest::newRow("typed by hand") << "-99999"
                                   << "-99999" << false;
    QTest::newRow("a removed monitor on the right") << "1e+09"
                                                    << "1500" << false;
    QTest::newRow("caption above the screen") << "1500"
                                              << "-3000" << false;
    QTest::newRow("far below") << "1500"
                               << "1e30" << false;
}

void TestWindowPosition::storedPosition()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(bool, keptAsStored);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.writeFirstRunDefaults(100, 100);
    settings.save(Keys::PosLeft, left);
    settings.save(Keys::PosTop, top);
    CalendarModel model;
    FakeMessenger messenger;
    MainWindow window(settings, model, messenger, dir.path());
    window.startUp();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (keptAsStored) {
        QCOMPARE(window.pos(), QPoint(qRound(left.toDouble() / 15), qRound(top.toDouble() / 15)));
    } else {
        QVERIFY2(screen.contains(window.frameGeometry().topLeft()), qPrintable(QDebug::toString(window.pos())));
        QVERIFY(screen.intersects(window.frameGeometry()));
    }
    QVERIFY(window.close());
    // Whatever was stored, whole numbers come back, in the form of the window's place.
    static const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    QVERIFY2(whole.match(settings.text(Keys::PosLeft)).hasMatch(), qPrintable(settings.text(Keys::PosLeft)));
    QVERIFY2(whole.match(settings.text(Keys::PosTop)).hasMatch(), qPrintable(settings.text(Keys::PosTop)));
    if (keptAsStored) {
        QCOMPARE(settings.text(Keys::PosLeft), left);
        QCOMPARE(settings.text(Keys::PosTop), top);
    } else {
        QCOMPARE(settings.text(Keys::PosLeft), QString::number(qRound(window.pos().x() * 15.0)));
        QCOMPARE(settings.text(Keys::PosTop), QString::number(qRound(window.pos().y() * 15.0)));
    }
}

QTEST_MAIN(TestWindowPosition)
#include "tst_windowposition.moc"
