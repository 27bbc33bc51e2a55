// SPDX-License-Identifier: MIT
#include "core/fontmapping.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {
// The families that actually draw a text: the primary font and its fallbacks.
QStringList familiesDrawing(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families << run.rawFont().familyName();
    return families;
}
} // namespace

class TestFontMapping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void windowsFamilies_data();
    void windowsFamilies();
    void japaneseTextNeverFallsToBoxes_data();
    void japaneseTextNeverFallsToBoxes();
};

void TestFontMapping::windowsFamilies_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("installed");
    QTest::newRow("ＭＳ ゴシック") << "ＭＳ ゴシック"
                                   << "IPAGothic";
    QTest::newRow("ＭＳ Ｐゴシック") << "ＭＳ Ｐゴシック"
                                     << "IPAPGothic";
    QTest::newRow("ＭＳ 明朝") << "ＭＳ 明朝"
                               << "IPAMincho";
    QTest::newRow("ＭＳ Ｐ明朝") << "ＭＳ Ｐ明朝"
                                 << "IPAPMincho";
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "Liberation Serif";
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
}

void TestFontMapping::windowsFamilies()
{
    QFETCH(QString, stored);
    QFETCH(QString, installed);
    QCOMPARE(QFontInfo(fontFor(stored, 12)).family(), installed);
    QCOMPARE(familiesDrawing(fontFor(stored, 12), QStringLiteral("2026")).value(0).toLower(), installed.toLower());
}

void TestFontMapping::japaneseTextNeverFallsToBoxes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("Times New Roman") << "Times New Roman";
    QTest::newRow("Arial") << "Arial";
    QTest::newRow("a family nobody has") << "Nonexistent Sans 42";
    QTest::newRow("ＭＳ 明朝") << "ＭＳ 明朝";
}

void TestFontMapping::japaneseTextNeverFallsToBoxes()
{
    QFETCH(QString, stored);
    const QStringList families = familiesDrawing(fontFor(stored, 12), QStringLiteral("日月火水木金土　振替休日"));
    QVERIFY(!families.isEmpty());
    for (const QString &family : families)
        QVERIFY2(family.startsWith(QLatin1String("IPA"), Qt::CaseInsensitive), qPrintable(family));
}

QTEST_MAIN(TestFontMapping)
#include "tst_fontmapping.moc"
