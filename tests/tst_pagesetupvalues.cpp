// SPDX-License-Identifier: MIT
#include "core/settingsstore.h"
#include "print/pagesetup.h"

#include <QTest>

class TestPageSetupValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stripAndAppendUnit_data();
    void stripAndAppendUnit();
    void wholeNumber_data();
    void wholeNumber();
    void previewPageSize_data();
    void previewPageSize();
};

void TestPageSetupValues::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestPageSetupValues::stripAndAppendUnit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("number with unit") << "20mm"
                                      << "mm"
                                      << "20";
    QTest::newRow("unit alone") << "mm"
                                << "mm"
                                << "";
    QTest::newRow("no unit") << "20"
                             << "mm"
                             << "20";
    QTest::newRow("first of two units") << "15mmmm"
                                        << "mm"
                                        << "15";
    QTest::newRow("case matters") << "20MM"
                                  << "mm"
                                  << "20MM";
    QTest::newRow("percent") << "50%"
                             << "%"
                             << "50";
    QTest::newRow("empty") << ""
                           << "%"
                           << "";
}

void TestPageSetupValues::stripAndAppendUnit()
{
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QFETCH(QString, stripped);
    QCOMPARE(stripUnit(text, unit), stripped);
    QCOMPARE(appendUnit(stripped, unit), stripped + unit);
}

void TestPageSetupValues::wholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("whole") << "20" << 20;
    QTest::newRow("half to even, up") << "15.5" << 16;
    QTest::newRow("half to even, down") << "14.5" << 14;
    QTest::newRow("negative half") << "-2.5" << -2;
    QTest::newRow("above a half") << "14.51" << 15;
    QTest::newRow("leading number of a text") << "12ab" << 12;
    QTest::newRow("blanks before") << "  7" << 7;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("above 16 bits") << "99999" << 32767;
    QTest::newRow("below 16 bits") << "-99999" << -32768;
    QTest::newRow("huge exponent") << "1e400" << 0;
}

void TestPageSetupValues::wholeNumber()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(int(SettingText::typedWholeNumber(text)), number);
}

void TestPageSetupValues::previewPageSize_data()
{
    QTest::addColumn<QSizeF>("outer");
    QTest::addColumn<double>("caption");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QSizeF>("page");
    const QSizeF a4Portrait(11906, 16838);
    QTest::newRow("portrait by height") << QSizeF(5835, 5610) << 300.0 << a4Portrait
                                        << QSizeF(4830 * 11906.0 / 16838, 4830);
    QTest::newRow("portrait ignores width")
        << QSizeF(20000, 5610) << 300.0 << a4Portrait << QSizeF(4830 * 11906.0 / 16838, 4830);
    QTest::newRow("landscape by width") << QSizeF(5835, 5610) << 300.0 << QSizeF(16838, 11906)
                                        << QSizeF(3540, 3540 * 11906.0 / 16838);
    // 1200 × 360 pixels at 15 twips a pixel: the width would give a page 8826 high.
    QTest::newRow("landscape in a wide, short window fits the height")
        << QSizeF(18000, 5400) << 300.0 << QSizeF(16838, 11906) << QSizeF(4620 * 16838.0 / 11906, 4620);
    QTest::newRow("square paper counts as portrait")
        << QSizeF(5835, 5610) << 0.0 << QSizeF(10000, 10000) << QSizeF(5130, 5130);
    QTest::newRow("no paper") << QSizeF(5835, 5610) << 300.0 << QSizeF() << QSizeF();
}

void TestPageSetupValues::previewPageSize()
{
    QFETCH(QSizeF, outer);
    QFETCH(double, caption);
    QFETCH(QSizeF, paper);
    QFETCH(QSizeF, page);
    const QSizeF size = PageSetup::previewPageSize(outer, caption, paper);
    QVERIFY2(qAbs(size.width() - page.width()) < 0.01 && qAbs(size.height() - page.height()) < 0.01,
        qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

QTEST_GUILESS_MAIN(TestPageSetupValues)
#include "tst_pagesetupvalues.moc"
