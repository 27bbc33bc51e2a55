// SPDX-License-Identifier: MIT
#include "core/cp932.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

Q_DECLARE_METATYPE(Cp932::Encoding)

namespace {
QByteArray cp932(const QString &text)
{
    return Cp932::encode(text).value();
}

// The bytes as the system's converter reads them, the way the program read
// them before it had a table of its own: the converter's stand-in U+001A and
// a lone lead byte at the end become U+FFFD, and 0x1A, 0x1C and 0x7F (which the
// converter rotates) are themselves. Sets `valid` to whether the converter
// found nothing damaged.
QString converterReading(QByteArrayView bytes, bool *valid)
{
    QStringDecoder raw("windows-31j", QStringDecoder::Flag::Stateless);
    *valid = true;
    QString text;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const bool swapped = i < bytes.size() && (bytes[i] == 0x1A || bytes[i] == 0x1C || bytes[i] == 0x7F);
        if (!swapped && i < bytes.size())
            continue;
        const QByteArrayView run = bytes.sliced(begin, i - begin);
        QStringDecoder decoder("windows-31j", QStringDecoder::Flag::Stateless);
        text += QString(decoder.decode(run)).replace(QChar(0x1A), QChar(QChar::ReplacementCharacter));
        qsizetype k = 0;
        while (k < run.size() - 1)
            k += Cp932::characterWidth(run, k);
        if (k == run.size() - 1 && Cp932::isLeadByte(static_cast<unsigned char>(run.back())))
            text += QChar(QChar::ReplacementCharacter);
        if (swapped)
            text += QChar(static_cast<unsigned char>(bytes[i]));
        begin = i + 1;
    }
    (void)QString(raw.decode(bytes));
    *valid = !raw.hasError();
    return text;
}

// What detectEncoding makes of bytes the converter finds valid or not.
Cp932::Encoding expectedEncoding(QByteArrayView bytes, bool validCp932)
{
    return validCp932 || !Cp932::isValidUtf8(bytes) ? Cp932::Encoding::Cp932 : Cp932::Encoding::Utf8;
}
} // namespace

class TestCp932 : public QObject
{
    Q_OBJECT

private slots:
    void fileEncoding_data();
    void fileEncoding();
    void utf8Validity_data();
    void utf8Validity();
    void utf8CharacterWidth();
    void utf8CutKeepsWholeCharacters();
    void markInsideTheTextIsKept();
    void bytesBelow0x80AreThemselves();
    void damagedBytesBecomeReplacementCharacters_data();
    void damagedBytesBecomeReplacementCharacters();
    void everyByteAndPairReadsAsTheConverterReadsIt();
    void mixedBytesReadAsTheConverterReadsThem();
};

void TestCp932::fileEncoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Cp932::Encoding>("encoding");
    QTest::addColumn<qsizetype>("bodyStart");
    QTest::addColumn<QString>("text");

    using E = Cp932::Encoding;
    const QString memo = QStringLiteral("1,#2000-04-29#,\"お花見\",\"①\",-1\r\n");
    QTest::newRow("empty") << QByteArray() << E::Cp932 << qsizetype(0) << QStringLiteral("");
    QTest::newRow("ascii") << QByteArray("0,#2000-04-01#,\"\",\"\",0\r\n") << E::Cp932 << qsizetype(0)
                           << QStringLiteral("0,#2000-04-01#,\"\",\"\",0\r\n");
    QTest::newRow("cp932 as written") << cp932(memo) << E::Cp932 << qsizetype(0) << memo;
    QTest::newRow("cp932 half-width kana")
        << cp932(QStringLiteral("ｱｲｳ")) << E::Cp932 << qsizetype(0) << QStringLiteral("ｱｲｳ");
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + memo.toUtf8() << E::Utf8 << qsizetype(3) << memo;
    QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << E::Utf8 << qsizetype(3) << QStringLiteral("");
    // The mark settles it, even when what follows is damaged.
    QTest::newRow("mark before damaged utf-8") << QByteArray("\xEF\xBB\xBF"
                                                             "a\xFF"
                                                             "b")
                                               << E::Utf8 << qsizetype(3) << QStringLiteral("a\uFFFDb");
    QTest::newRow("mark before cp932") << QByteArray("\xEF\xBB\xBF") + cp932(QStringLiteral("休み")) << E::Utf8
                                       << qsizetype(3) << QStringLiteral("\uFFFDx\uFFFD\uFFFD");
    QTest::newRow("utf-8 without mark") << memo.toUtf8() << E::Utf8 << qsizetype(0) << memo;
    QTest::newRow("utf-8 outside cp932") << QStringLiteral("𠮷野家 ☃").toUtf8() << E::Utf8 << qsizetype(0)
                                         << QStringLiteral("𠮷野家 ☃");
    // These bytes read as CP932 too, and CP932 comes first.
    QTest::newRow("utf-8 that is also cp932")
        << QByteArray("\xE3\x81\x82\xE3\x81\x84") << E::Cp932 << qsizetype(0) << QStringLiteral("縺ゅ＞");
    // Neither: CP932 without failing, the damaged lead byte replaced.
    QTest::newRow("neither") << QByteArray("\x82\xA0,\x85\x40") << E::Cp932 << qsizetype(0)
                             << QStringLiteral("あ,\uFFFD");
    // Large files are checked in pieces: a character across a piece's end, and a
    // byte far into the file that makes it UTF-8.
    const QString longCp932 = QStringLiteral("a") + QString(300000, QChar(0x3042));
    QTest::newRow("large cp932") << cp932(longCp932) << E::Cp932 << qsizetype(0) << longCp932;
    const QString lateUtf8 = QString(600000, u'x') + memo;
    QTest::newRow("large utf-8, the first sign late") << lateUtf8.toUtf8() << E::Utf8 << qsizetype(0) << lateUtf8;
    QTest::newRow("overlong utf-8 is no utf-8")
        << QByteArray("\xC0\xAF\x85\x40") << E::Cp932 << qsizetype(0) << QStringLiteral("ﾀｯ\uFFFD");
}

void TestCp932::fileEncoding()
{
    QFETCH(QByteArray, file);
    QFETCH(Cp932::Encoding, encoding);
    QFETCH(qsizetype, bodyStart);
    QFETCH(QString, text);

    const Cp932::FileText detected = Cp932::detectEncoding(file);
    QCOMPARE(detected.encoding, encoding);
    QCOMPARE(detected.body.size(), file.size() - bodyStart);
    if (!file.isEmpty())
        QCOMPARE(
            static_cast<const void *>(detected.body.data()), static_cast<const void *>(file.constData() + bodyStart));
    const QString decoded = Cp932::decodeFile(file);
    QCOMPARE(decoded, Cp932::decode(detected.body, detected.encoding));
    QCOMPARE(decoded, text);
}

void TestCp932::utf8Validity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ascii") << QByteArray("abc,\r\n") << true;
    QTest::newRow("two bytes") << QByteArray("\xC3\xA9") << true;
    QTest::newRow("three bytes") << QByteArray("\xE3\x81\x82") << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\xA0\xAE\xB7") << true;
    QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    QTest::newRow("cut at the end") << QByteArray("a\xE3\x81") << false;
    QTest::newRow("cut by ascii") << QByteArray("\xE3\x81,") << false;
    QTest::newRow("overlong two") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong three") << QByteArray("\xE0\x9F\xBF") << false;
    QTest::newRow("overlong four") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("FF") << QByteArray("\xFF") << false;
}

void TestCp932::utf8Validity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(Cp932::isValidUtf8(bytes), valid);
}

void TestCp932::utf8CharacterWidth()
{
    const QByteArray bytes("a\xE3\x81\x82\xF0\xA0\xAE\xB7\xE3\x81");
    QCOMPARE(Cp932::characterWidth(bytes, 0, Cp932::Encoding::Utf8), 1);
    QCOMPARE(Cp932::characterWidth(bytes, 1, Cp932::Encoding::Utf8), 3);
    QCOMPARE(Cp932::characterWidth(bytes, 4, Cp932::Encoding::Utf8), 4);
    // A sequence cut by the end of the data counts byte by byte, never past it.
    QCOMPARE(Cp932::characterWidth(bytes, 8, Cp932::Encoding::Utf8), 1);
    QCOMPARE(Cp932::characterWidth(bytes, 9, Cp932::Encoding::Utf8), 1);
}

void TestCp932::utf8CutKeepsWholeCharacters()
{
    const QByteArray bytes = QStringLiteral("あいう").toUtf8();
    QCOMPARE(Cp932::cutToBytes(bytes, 8, Cp932::Encoding::Utf8), QStringLiteral("あい").toUtf8());
    QCOMPARE(Cp932::cutToBytes(bytes, 9, Cp932::Encoding::Utf8), bytes);
    QCOMPARE(Cp932::cutToBytes(bytes, 2, Cp932::Encoding::Utf8), QByteArray());
    const QByteArray sjis = cp932(QStringLiteral("あいう"));
    QCOMPARE(Cp932::cutToBytes(sjis, 5, Cp932::Encoding::Cp932), cp932(QStringLiteral("あい")));
}

void TestCp932::markInsideTheTextIsKept()
{
    QCOMPARE(Cp932::decode("\xEF\xBB\xBF"
                           "a",
                 Cp932::Encoding::Utf8),
        QStringLiteral("\uFEFFa"));
}

void TestCp932::bytesBelow0x80AreThemselves()
{
    for (int b = 0; b < 0x80; ++b) {
        const QByteArray byte(1, char(b));
        const QString character { QChar(char16_t(b)) };
        QCOMPARE(Cp932::decode(byte), character);
        QCOMPARE(Cp932::encode(character), std::optional<QByteArray>(byte));
        // Also between double-byte characters.
        const QByteArray around = cp932(QStringLiteral("表")) + byte + cp932(QStringLiteral("ソ"));
        QCOMPARE(Cp932::decode(around), QStringLiteral("表") + character + QStringLiteral("ソ"));
        QCOMPARE(
            Cp932::encode(QStringLiteral("表") + character + QStringLiteral("ソ")), std::optional<QByteArray>(around));
    }
}

void TestCp932::damagedBytesBecomeReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("lead byte before ascii") << QByteArray("\x82\"") << QStringLiteral("\uFFFD\"");
    QTest::newRow("lead byte before a control") << QByteArray("\xFA\x1A&") << QStringLiteral("\uFFFD\x1A&");
    QTest::newRow("unassigned code") << QByteArray("\x85\x40") << QStringLiteral("\uFFFD");
    QTest::newRow("lead byte at the end") << QByteArray("a\x82") << QStringLiteral("a\uFFFD");
    QTest::newRow("trail byte at the end") << QByteArray("\x82\xA0\x82") << QStringLiteral("あ\uFFFD");
    QTest::newRow("lone 0x80") << QByteArray("a\x80") << QStringLiteral("a\uFFFD");
}

void TestCp932::damagedBytesBecomeReplacementCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Cp932::decode(bytes), text);
}

void TestCp932::everyByteAndPairReadsAsTheConverterReadsIt()
{
    for (int first = 0; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            const char pair[2] = { char(first), char(second) };
            const QByteArrayView bytes(pair, second < 0 ? 1 : 2);
            bool valid = false;
            const QString expected = converterReading(bytes, &valid);
            if (Cp932::decode(bytes) != expected
                || Cp932::detectEncoding(bytes).encoding != expectedEncoding(bytes, valid))
                QFAIL(qPrintable(QStringLiteral("bytes %1").arg(QString::fromLatin1(bytes.toByteArray().toHex(' ')))));
        }
    }
}

void TestCp932::mixedBytesReadAsTheConverterReadsThem()
{
    // Lead bytes, trail bytes, kana, damaged and swapped bytes side by side, so
    // that a character's reading never depends on its neighbours.
    const QByteArray alphabet("\x81\x82\x88\x9F\xE0\xEA\xED\xFA\xFC\x40\x7E\x80\xA0\xA1\xDF\xFD\xFF"
                              "\x1A\x1C\x7F\x5C\x00 a\xA2\x9E\xF0\xE3");
    QRandomGenerator random(19);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes(1 + random.bounded(12), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = random.bounded(4) == 0 ? char(random.bounded(256)) : alphabet[random.bounded(alphabet.size())];
        bool valid = false;
        const QString expected = converterReading(bytes, &valid);
        QCOMPARE(Cp932::decode(bytes), expected);
        QCOMPARE(Cp932::detectEncoding(bytes).encoding, expectedEncoding(bytes, valid));
    }
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
