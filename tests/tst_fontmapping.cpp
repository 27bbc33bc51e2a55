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
    void windowFamilies_data();
    void windowFamilies();
    void windowFontsDrawLikeTheFullList_data();
    void windowFontsDrawLikeTheFullList();
    void captionFamilies_data();
    void captionFamilies();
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

void TestFontMapping::windowFamilies_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("families");
    QTest::newRow("ＭＳ Ｐゴシック") << "ＭＳ Ｐゴシック" << QStringList { "IPAPGothic" };
    QTest::newRow("ＭＳ 明朝") << "ＭＳ 明朝" << QStringList { "IPAMincho" };
    QTest::newRow("Times New Roman") << "Times New Roman" << QStringList { "Liberation Serif", "IPAPGothic" };
}

void TestFontMapping::windowFamilies()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, families);
    const auto folded = [](const QStringList &list) {
        QStringList out;
        for (const QString &family : list)
            out << family.toCaseFolded();
        return out;
    };
    QCOMPARE(folded(windowFamiliesFor(stored)), folded(families));
    QCOMPARE(folded(windowFontFor(stored, 9).families()), folded(families));
}

void TestFontMapping::windowFontsDrawLikeTheFullList_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    for (const char *stored : { "ＭＳ Ｐゴシック", "ＭＳ 明朝", "Times New Roman" }) {
        QTest::addRow("%s, menus", stored)
            << QString::fromUtf8(stored) << QStringLiteral("ﾌｧｲﾙ(F) 編集(E) 設定 ひらがな カタカナ");
        QTest::addRow("%s, symbols", stored)
            << QString::fromUtf8(stored) << QStringLiteral("2027/1～27/12 ●○◎※ 〒 ①② Ⅻ ㈱ ℃");
    }
}

void TestFontMapping::windowFontsDrawLikeTheFullList()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QCOMPARE(familiesDrawing(windowFontFor(stored, 12), text), familiesDrawing(fontFor(stored, 12), text));
}

void TestFontMapping::captionFamilies_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("families");
    const QStringList latin { "Jan.", "Feb.", "Sun", "Sat" };
    QTest::newRow("Latin captions") << "Times New Roman" << latin << 1;
    QTest::newRow("one Japanese caption") << "Times New Roman" << QStringList { "Jan.", "1月" } << 2;
    QTest::newRow("full-width digits") << "Times New Roman" << QStringList { "１" } << 2;
    QTest::newRow("a Japanese face") << "ＭＳ Ｐゴシック" << latin << 1;
    QTest::newRow("a family nobody has") << "Nonexistent Sans 42" << latin
                                         << int(windowFamiliesFor("Nonexistent Sans 42").size());
}

void TestFontMapping::captionFamilies()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, captions);
    QFETCH(int, families);
    QFont font = fontFor(stored, 9, true);
    setWindowFamilies(font, stored, captions);
    QCOMPARE(font.families(), windowFamiliesFor(stored).mid(0, families));
    const QFont full = fontFor(stored, 9, true);
    for (const QString &caption : captions)
        QCOMPARE(familiesDrawing(font, caption), familiesDrawing(full, caption));
}

QTEST_MAIN(TestFontMapping)
#include "tst_fontmapping.moc"
