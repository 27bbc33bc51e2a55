// SPDX-License-Identifier: MIT
#include "core/cp932.h"
#include "holidays/inireader.h"
#include "tests/ruletestfile.h"

#include <QRandomGenerator>
#include <QTest>

class TestIniReader : public QObject
{
    Q_OBJECT

private slots:
    void readingRules_data();
    void readingRules();
    void keysInFileOrder();
    void firstSectionOfANameCounts();
    void missingFileAndSection();
    void decodesWindowsCodePage();
    void trailByteIsNoBracket();
    void valueCutTo254Bytes_data();
    void valueCutTo254Bytes();
    void keyListCut_data();
    void keyListCut();
    void valueOfKeyBeyondTheList();
    void utf8Files_data();
    void utf8Files();
    void utf8LimitsCountAsCp932();
    void mutatedRuleFileNeverFails();
    void garbageNeverFails_data();
    void garbageNeverFails();
};

void TestIniReader::readingRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "[Day]\nA01=1\n"
                           << "Day"
                           << "A01" << QStringList { "A01" } << "1";
    QTest::newRow("section case") << "[day]\nA01=1\n"
                                  << "DAY"
                                  << "A01" << QStringList { "A01" } << "1";
    QTest::newRow("key case") << "[Day]\nabc01=1\n"
                              << "Day"
                              << "ABC01" << QStringList { "abc01" } << "1";
    QTest::newRow("blanks around key and value") << "[Day]\n \tA01 \t= \t2000/1/1 \t\n"
                                                 << "Day"
                                                 << "A01" << QStringList { "A01" } << "2000/1/1";
    QTest::newRow("blanks inside value kept") << "[Day]\nA01=a b\n"
                                              << "Day"
                                              << "A01" << QStringList { "A01" } << "a b";
    QTest::newRow("blanks around section name") << " [ Day ] \nA01=1\n"
                                                << "Day"
                                                << "A01" << QStringList { "A01" } << "1";
    QTest::newRow("comment lines") << ";[Day]\n[Day]\n;B01=2\n  ;C01=3\nA01=1\n"
                                   << "Day"
                                   << "A01" << QStringList { "A01" } << "1";
    QTest::newRow("semicolon inside value kept") << "[Day]\nA01=1;2\n"
                                                 << "Day"
                                                 << "A01" << QStringList { "A01" } << "1;2";
    QTest::newRow("empty value") << "[Day]\nA01=\n"
                                 << "Day"
                                 << "A01" << QStringList { "A01" } << "";
    QTest::newRow("value with equals sign") << "[Day]\nA01=a=b\n"
                                            << "Day"
                                            << "A01" << QStringList { "A01" } << "a=b";
    QTest::newRow("line without equals sign") << "[Day]\nnonsense\nA01=1\n"
                                              << "Day"
                                              << "A01" << QStringList { "A01" } << "1";
    QTest::newRow("empty key") << "[Day]\n=5\nA01=1\n"
                               << "Day"
                               << "A01" << QStringList { "A01" } << "1";
    QTest::newRow("key before any section") << "A01=1\n[Day]\n"
                                            << "Day"
                                            << "A01" << QStringList {} << "";
    QTest::newRow("missing key") << "[Day]\nA01=1\n"
                                 << "Day"
                                 << "B01" << QStringList { "A01" } << "";
    QTest::newRow("other section") << "[Day]\nA01=1\n[Other]\nB01=2\n"
                                   << "Day"
                                   << "B01" << QStringList { "A01" } << "";
    QTest::newRow("bare CR line ends") << "[Day]\rA01=1\r"
                                       << "Day"
                                       << "A01" << QStringList { "A01" } << "1";
    QTest::newRow("duplicate key: first value") << "[Day]\nA01=1\nA01=2\n"
                                                << "Day"
                                                << "A01" << QStringList { "A01", "A01" } << "1";
    QTest::newRow("section without closing bracket") << "[Day\nA01=1\n"
                                                     << "Day"
                                                     << "A01" << QStringList { "A01" } << "1";
    QTest::newRow("bracket inside a value is no section") << "[Other]\nA01=[Day]\n[Day]\nB01=2\n"
                                                          << "Day"
                                                          << "B01" << QStringList { "B01" } << "2";
    QTest::newRow("bracket as a trail byte is no section") << "[Other]\nー[Day]=1\n[Day]\nB01=2\n"
                                                           << "Day"
                                                           << "B01" << QStringList { "B01" } << "2";
    QTest::newRow("section after blanks") << "[Other]\nA01=1\n \t [Day]\nB01=2\n"
                                          << "Day"
                                          << "B01" << QStringList { "B01" } << "2";
    QTest::newRow("Japanese key") << "[MonthDay]\n元日01=****/1/1\n"
                                  << "monthday"
                                  << "元日01" << QStringList { "元日01" } << "****/1/1";
}

void TestIniReader::readingRules()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QStringList, keys);
    QFETCH(QString, value);

    // Written with CR LF as the rule files are, except the row that tests bare CR.
    const IniReader reader
        = IniReader::fromBytes(toCp932(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
    QCOMPARE(reader.keyNames(section), keys);
    QCOMPARE(reader.value(section, key), value);
}

void TestIniReader::keysInFileOrder()
{
    const IniReader reader = IniReader::fromBytes(toCp932("[S]\nzz01=1\naa01=2\nmm01=3\n[T]\nx=1\n[S2]\nq=1\n"));
    QCOMPARE(reader.keyNames("S"), (QStringList { "zz01", "aa01", "mm01" }));
}

void TestIniReader::firstSectionOfANameCounts()
{
    const IniReader reader = IniReader::fromBytes(toCp932("[S]\nA01=1\n[s]\nB01=2\nA01=3\n"));
    QCOMPARE(reader.keyNames("S"), QStringList { "A01" });
    QCOMPARE(reader.value("S", "A01"), QStringLiteral("1"));
}

void TestIniReader::missingFileAndSection()
{
    QTemporaryDir dir;
    const IniReader missing = IniReader::fromFile(dir.filePath("none.ini"));
    QVERIFY(missing.keyNames("Day").isEmpty());
    QVERIFY(missing.value("Day", "A01").isEmpty());

    const IniReader empty = IniReader::fromBytes({});
    QVERIFY(empty.keyNames("Day").isEmpty());
    const IniReader emptySection = IniReader::fromBytes("[Day]\r\n[Special]\r\nA01=1\r\n");
    QVERIFY(emptySection.keyNames("Day").isEmpty());
    QVERIFY(emptySection.keyNames("Monthly").isEmpty());
}

void TestIniReader::decodesWindowsCodePage()
{
    // 0x5C is a backslash, 0x8740 the circled one of the NEC extension, 0x8160 the wave dash as Windows maps it.
    const QByteArray bytes("[Day]\r\nA\x87\x40\x30\x31=C:\\x\x81\x60\r\n");
    const IniReader reader = IniReader::fromBytes(bytes);
    QCOMPARE(reader.keyNames("Day"), QStringList { QStringLiteral("A①01") });
    QCOMPARE(reader.value("Day", QStringLiteral("A①01")), QStringLiteral("C:\\x～"));
}

void TestIniReader::trailByteIsNoBracket()
{
    // "ー" is 0x815B and "ソ" 0x835C: trail bytes that look like "[" and "\" must not end anything;
    // 0x815D ("‐") ends in the byte of "]".
    const IniReader reader = IniReader::fromBytes(toCp932("[ソー‐]\nA01=1\n"));
    QCOMPARE(reader.keyNames(QStringLiteral("ソー‐")), QStringList { "A01" });
}

void TestIniReader::valueCutTo254Bytes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("254 bytes pass") << QString(254, u'a') << QString(254, u'a');
    QTest::newRow("255 bytes cut") << QString(255, u'a') << QString(254, u'a');
    QTest::newRow("long value") << QString(5000, u'b') << QString(254, u'b');
    QTest::newRow("double-byte on the boundary dropped")
        << QString(253, u'a') + QStringLiteral("日本") << QString(253, u'a');
    QTest::newRow("double-byte fits exactly")
        << QString(252, u'a') + QStringLiteral("日本") << QString(252, u'a') + QStringLiteral("日");
}

void TestIniReader::valueCutTo254Bytes()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const IniReader reader = IniReader::fromBytes(toCp932("[Day]\r\nA01=" + value + "\r\n"));
    QCOMPARE(reader.value("Day", "A01"), expected);
}

void TestIniReader::keyListCut_data()
{
    // Each row: whole keys taking `used` bytes with their terminators, then `last`.
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("seen");

    QTest::newRow("fits with its terminator at byte 254") << 249 << "ZZ01"
                                                          << "ZZ01";
    QTest::newRow("250 used: the terminator would be byte 255") << 250 << "ZZ01"
                                                                << "ZZ0";
    QTest::newRow("252 used: one byte of the name") << 252 << "ZZ01"
                                                    << "Z";
    QTest::newRow("253 used: no fragment") << 253 << "ZZ01"
                                           << "";
    QTest::newRow("254 used: nothing more") << 254 << "ZZ01"
                                            << "";
    QTest::newRow("a 13-byte name after 241 bytes") << 241 << QString(13, u'w') << QString(12, u'w');
    QTest::newRow("double-byte name: room for one character") << 251 << "祝日01"
                                                              << "祝";
    QTest::newRow("double-byte name: room for one and a half") << 250 << "祝日01"
                                                               << "祝";
    QTest::newRow("double-byte name: one byte is no half character") << 252 << "祝日01"
                                                                     << "";
    QTest::newRow("single byte before a double-byte character") << 251 << "a祝日01"
                                                                << "a";
}

void TestIniReader::keyListCut()
{
    QFETCH(int, used);
    QFETCH(QString, last);
    QFETCH(QString, seen);

    // Keys of 9 bytes (10 with the terminator), the first one longer to reach `used`.
    QString text = "[Day]\n";
    QStringList whole;
    const int tens = used / 10;
    const int rest = used % 10;
    for (int i = 0; i < tens; ++i) {
        QString key = QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')) + QString(6, u'x');
        if (i == 0)
            key += QString(rest, u'r');
        whole << key;
        text += key + "=1\n";
    }
    text += last + "=7\n";
    text += "after01=8\n";
    const IniReader reader
        = IniReader::fromBytes(toCp932(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
    QStringList expected = whole;
    if (!seen.isEmpty())
        expected << seen;
    QCOMPARE(reader.keyNames("Day"), expected);
    if (!seen.isEmpty())
        QCOMPARE(reader.value("Day", seen), seen == last ? QStringLiteral("7") : QString());
}

void TestIniReader::valueOfKeyBeyondTheList()
{
    // Thirty keys of 19 bytes: twelve fill 240 bytes, the thirteenth is cut to 13 bytes; yet
    // every value can be asked for.
    QString text = "[Day]\n";
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')) + QString(16, u'x') + "=" + QString::number(i)
            + "\n";
    const QString cut = QStringLiteral("K12") + QString(10, u'x');
    text += cut + "=cut\n[Next]\nK29xxxxxxxxxxxxxxxx=other\n";
    const IniReader reader = IniReader::fromBytes(toCp932(text));
    const QStringList seen = reader.keyNames("Day");
    QCOMPARE(seen.size(), 13);
    QCOMPARE(seen.last(), cut);
    QCOMPARE(reader.value("Day", "K11xxxxxxxxxxxxxxxx"), QStringLiteral("11"));
    QCOMPARE(reader.value("Day", "K12xxxxxxxxxxxxxxxx"), QStringLiteral("12"));
    QCOMPARE(reader.value("Day", "k29XXXXXXXXXXXXXXXX"), QStringLiteral("29"));
    // The cut name is a key of its own, found further down.
    QCOMPARE(reader.value("Day", cut), QStringLiteral("cut"));
    QCOMPARE(reader.value("Next", "K29xxxxxxxxxxxxxxxx"), QStringLiteral("other"));
    QCOMPARE(reader.value("Day", "K30xxxxxxxxxxxxxxxx"), QString());
}

void TestIniReader::utf8Files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("value");

    const QString text = QStringLiteral("; 祝日\r\n[MonthDay]\r\n元日01=****/1/1\r\n成人の日01=****/1/2mon\r\n");
    const QStringList keys { QStringLiteral("元日01"), QStringLiteral("成人の日01") };
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << keys << "****/1/1";
    QTest::newRow("no mark") << text.toUtf8() << keys << "****/1/1";
    QTest::newRow("mark before the first section")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("[MonthDay]\r\n元日01=****/1/1\r\n").toUtf8()
        << QStringList { QStringLiteral("元日01") } << "****/1/1";
    QTest::newRow("mark on an ASCII file")
        << QByteArray("\xEF\xBB\xBF[MonthDay]\r\nA01=****/1/1\r\n") << QStringList { "A01" } << "";
    QTest::newRow("characters CP932 has not")
        << QStringLiteral("[MonthDay]\r\n𠮷日01=☃\r\n").toUtf8() << QStringList { QStringLiteral("𠮷日01") } << "";
}

void TestIniReader::utf8Files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keys);
    QFETCH(QString, value);
    const IniReader reader = IniReader::fromBytes(bytes);
    QCOMPARE(reader.keyNames("MonthDay"), keys);
    if (!value.isEmpty())
        QCOMPARE(reader.value("MonthDay", keys.first()), value);
    if (keys.first().startsWith(QStringLiteral("𠮷")))
        QCOMPARE(reader.value("MonthDay", keys.first()), QStringLiteral("☃"));
}

void TestIniReader::utf8LimitsCountAsCp932()
{
    // Twenty keys of 10 bytes in CP932 (14 in UTF-8): 220 bytes with their terminators, all
    // seen, as in the same file saved as CP932. Then a cut counted the same way.
    QString text = "[Day]\n";
    QStringList keys;
    for (int i = 0; i < 20; ++i) {
        keys << QStringLiteral("春分の日%1").arg(i + 10);
        text += keys.last() + "=2024/3/20\n";
    }
    text += QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓ=1\n"); // 35 half-width: 35 bytes
    text += QStringLiteral("秋=1\n");
    const QString valueText = QString(250, u'v') + QStringLiteral("日本");
    text += QStringLiteral("[Val]\nA01=") + valueText + "\n";
    QString crlf = text;
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));

    const IniReader utf8 = IniReader::fromBytes(QByteArray("\xEF\xBB\xBF") + crlf.toUtf8());
    const IniReader cp932 = IniReader::fromBytes(toCp932(crlf));
    QCOMPARE(cp932.keyNames("Day").mid(0, 20), keys);
    QCOMPARE(utf8.keyNames("Day"), cp932.keyNames("Day"));
    // 220 + 33 + 1 = 254: the half-width name is cut to 33 characters.
    QCOMPARE(utf8.keyNames("Day").last(), QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑ"));
    QCOMPARE(utf8.value("Day", keys.last()), QStringLiteral("2024/3/20"));
    QCOMPARE(utf8.value("Val", "A01"), QString(250, u'v') + QStringLiteral("日本"));
    QCOMPARE(utf8.value("Val", "A01"), cp932.value("Val", "A01"));
}

namespace {
// The fewest buffer bytes the text can have taken: one for ASCII, half-width katakana and a
// replaced damaged sequence (which may have been a single byte), two for any other character.
qsizetype leastBufferBytes(const QString &text)
{
    qsizetype bytes = 0;
    for (const char32_t c : text.toUcs4())
        bytes += (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) || c == 0xFFFD) ? 1 : 2;
    return bytes;
}
} // namespace

void TestIniReader::mutatedRuleFileNeverFails()
{
    // The shipped file with bytes changed, put in and taken out, many of them the ones the
    // reader looks for; every read stays inside the buffers.
    QFile file(shippedRuleFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    QVERIFY(!original.isEmpty());
    const QByteArray special("[]=;\r\n \t\x81\x82\xEF\xBB\xBF\xE3\x5B\x5D");
    QRandomGenerator generator(20461231);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = original;
        const int changes = 1 + generator.bounded(8);
        for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
            const qsizetype at = generator.bounded(bytes.size());
            const char byte = generator.bounded(2) == 0 ? special[generator.bounded(int(special.size()))]
                                                        : static_cast<char>(generator.bounded(256));
            switch (generator.bounded(4)) {
            case 0:
                bytes[at] = byte;
                break;
            case 1:
                bytes.insert(at, byte);
                break;
            case 2:
                bytes.remove(at, 1 + generator.bounded(40));
                break;
            default:
                bytes.truncate(at);
            }
        }
        if (round % 3 == 0)
            bytes.prepend("\xEF\xBB\xBF");
        const IniReader reader = IniReader::fromBytes(bytes);
        for (const char *section : { "Monthly", "MonthDay", "Day", "MonthWeek", "Special" }) {
            qsizetype used = 0;
            for (const QString &key : reader.keyNames(section)) {
                used += leastBufferBytes(key) + 1;
                QVERIFY(leastBufferBytes(reader.value(section, key)) <= IniReader::TextLimit);
            }
            QVERIFY2(used <= IniReader::TextLimit, qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }
}

void TestIniReader::garbageNeverFails_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray random(200000, '\0');
    QRandomGenerator generator(20240101);
    for (char &c : random)
        c = static_cast<char>(generator.bounded(256));
    QTest::newRow("random bytes") << random;
    QTest::newRow("lone lead bytes") << QByteArray("[Day\x81]\r\n\x82=\x83\r\nA\x9f=\xfc", 17);
    QTest::newRow("NUL bytes") << QByteArray("[Day]\0\r\nA\0=1\0\r\n", 15);
    QTest::newRow("UTF-8 with BOM") << QString("\xEF\xBB\xBF[Day]\nA01=元日\n").toUtf8();
    QTest::newRow("only brackets") << QByteArray("[[[[]]]]=\r\n[\r\n]\r\n=\r\n");
    QByteArray huge;
    huge += "[Day]\r\n";
    for (int i = 0; i < 100000; ++i)
        huge += "K" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n";
    huge += QByteArray(3'000'000, 'L');
    QTest::newRow("huge file with a very long line") << huge;
}

void TestIniReader::garbageNeverFails()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const IniReader reader = IniReader::fromFile(writeRuleBytes(dir, bytes));
    for (const char *section : { "Monthly", "MonthDay", "Day", "MonthWeek", "Special" }) {
        const QStringList keys = reader.keyNames(section);
        qsizetype bytesUsed = 0;
        for (const QString &key : keys) {
            bytesUsed += toCp932(key).size() + 1;
            QVERIFY(reader.value(section, key).size() <= IniReader::TextLimit);
        }
        // The decoded names with their terminators never take more room than the buffer had.
        QVERIFY(bytesUsed <= IniReader::TextLimit);
    }
}

QTEST_GUILESS_MAIN(TestIniReader)
#include "tst_inireader.moc"
