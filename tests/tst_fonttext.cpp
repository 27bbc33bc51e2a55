// SPDX-License-Identifier: MIT
#include "core/fonttext.h"

#include <QTest>

class TestFontText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fontSpecText_data();
    void fontSpecText();
    void fontSpecReadBack_data();
    void fontSpecReadBack();
};

void TestFontText::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestFontText::fontSpecText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("rounded");
    QTest::addColumn<QString>("text");
    QTest::newRow("settings 10.5 rounds up")
        << "ＭＳ Ｐゴシック" << 10.5 << true << true << true << "ＭＳ Ｐゴシック , 11ﾎﾟｲﾝﾄ , BoldItalic";
    QTest::newRow("settings 10.4 rounds down") << "Arial" << 10.4 << false << false << true << "Arial , 10ﾎﾟｲﾝﾄ , ";
    QTest::newRow("settings 9.5 rounds up") << "Arial" << 9.5 << false << true << true << "Arial , 10ﾎﾟｲﾝﾄ , Italic";
    QTest::newRow("settings floor 0.5") << "Arial" << 0.5 << true << false << true << "Arial , 1ﾎﾟｲﾝﾄ , Bold";
    QTest::newRow("chooser 10.5 stays") << "ＭＳ Ｐゴシック" << 10.5 << true << true << false
                                        << "ＭＳ Ｐゴシック , 10.5ﾎﾟｲﾝﾄ , BoldItalic";
    QTest::newRow("chooser 9 bold") << "IPAGothic" << 9.0 << true << false << false << "IPAGothic , 9ﾎﾟｲﾝﾄ , Bold";
    QTest::newRow("chooser plain ends with the separator")
        << "IPAMincho" << 12.0 << false << false << false << "IPAMincho , 12ﾎﾟｲﾝﾄ , ";
}

void TestFontText::fontSpecText()
{
    QFETCH(QString, name);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, rounded);
    QFETCH(QString, text);
    QCOMPARE(
        ::fontSpecText(FontSpec { name, size, bold, italic }, rounded ? FontSizeForm::Rounded : FontSizeForm::Plain),
        text);
}

void TestFontText::fontSpecReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("bold italic") << "ＭＳ Ｐゴシック , 10.5ﾎﾟｲﾝﾄ , BoldItalic"
                                 << "ＭＳ Ｐゴシック" << 10.5 << true << true;
    QTest::newRow("plain") << "Arial , 9ﾎﾟｲﾝﾄ , "
                           << "Arial" << 9.0 << false << false;
    QTest::newRow("italic only") << "Arial , 11ﾎﾟｲﾝﾄ , Italic"
                                 << "Arial" << 11.0 << false << true;
    QTest::newRow("comma in the name") << "A,B , 7ﾎﾟｲﾝﾄ , Bold"
                                       << "A,B" << 7.0 << true << false;
    QTest::newRow("Bold in the name is not bold") << "Bold Sans , 8ﾎﾟｲﾝﾄ , "
                                                  << "Bold Sans" << 8.0 << false << false;
    QTest::newRow("no separator") << "Arial"
                                  << "Arial" << 0.0 << false << false;
}

void TestFontText::fontSpecReadBack()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const FontSpec font = fontSpecFromText(text);
    QCOMPARE(font.name, name);
    QCOMPARE(font.size, size);
    QCOMPARE(font.bold, bold);
    QCOMPARE(font.italic, italic);
}

QTEST_GUILESS_MAIN(TestFontText)
#include "tst_fonttext.moc"
