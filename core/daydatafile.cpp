// SPDX-License-Identifier: MIT
#include "core/daydatafile.h"

#include "core/calendarmodel.h"
#include "core/cp932.h"
#include "core/regularfile.h"

#include <QSaveFile>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace {

// One record's fields as raw bytes, quotes removed, and whether each was quoted.
struct RawField
{
    QByteArray bytes;
    bool quoted = false;
};

struct RawRecord
{
    std::vector<RawField> fields;
    qsizetype start = 0; // where the record's first line begins
    bool damaged = false; // a text that the program cannot have written
};

// Splits the file into records. A quoted text may hold commas, doubled quotes
// and line breaks; an unquoted one ends at the next comma or line end. CR, LF
// and NUL (what a crash can leave) end a line. The structural bytes all lie
// below 0x40, where neither a CP932 trail byte nor a UTF-8 continuation byte
// can be, so the bytes are scanned one at a time in either encoding.
class RecordReader
{
public:
    explicit RecordReader(QByteArrayView data) : m_data(data) { }

    bool atEnd() const { return m_pos >= m_data.size(); }

    RawRecord next()
    {
        RawRecord record;
        record.start = m_pos;
        for (;;) {
            skipBlanks();
            RawField field;
            if (at(m_pos) == '"') {
                field.quoted = true;
                ++m_pos;
                readQuoted(field.bytes, record);
                if (record.damaged)
                    return record;
            } else {
                const qsizetype begin = m_pos;
                while (!atEnd() && at(m_pos) != ',' && !isLineEnd(at(m_pos)))
                    ++m_pos;
                field.bytes = m_data.sliced(begin, m_pos - begin).trimmed().toByteArray();
            }
            record.fields.push_back(std::move(field));
            if (at(m_pos) == ',') {
                ++m_pos;
                continue;
            }
            skipLineEnd();
            return record;
        }
    }

    // Goes on after the first line of a record that cannot be used, so that a
    // damaged text takes none of the records after it.
    void skipFirstLineOf(const RawRecord &record)
    {
        m_pos = record.start;
        while (!atEnd() && !isLineEnd(at(m_pos)))
            ++m_pos;
        skipLineEnd();
    }

private:
    static bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

    // The byte at i, or NUL past the end: the end of the data ends a line too.
    char at(qsizetype i) const { return i < m_data.size() ? m_data[i] : '\0'; }

    void skipBlanks()
    {
        while (at(m_pos) == ' ' || at(m_pos) == '\t')
            ++m_pos;
    }

    // A doubled quote is a quote; a quote followed by a comma, a line end or
    // the end of the file closes the text; any other quote is part of the text
    // (older files hold a memo's quotes as they are). The program doubles every
    // quote and never writes NUL, so once a text has run across a line end a
    // lone quote, a NUL or the end of the file mean the record is damaged.
    void readQuoted(QByteArray &out, RawRecord &record)
    {
        bool crossedLineEnd = false;
        for (;;) {
            const qsizetype begin = m_pos;
            while (!atEnd() && at(m_pos) != '"' && !isLineEnd(at(m_pos)))
                ++m_pos;
            out += m_data.sliced(begin, m_pos - begin);
            const char c = at(m_pos);
            if (c == '\0')
                break;
            if (c != '"') {
                crossedLineEnd = true;
                out += c;
                ++m_pos;
                continue;
            }
            const char following = at(m_pos + 1);
            if (following == '"') {
                out += '"';
                m_pos += 2;
            } else if (following == ',' || isLineEnd(following)) {
                ++m_pos;
                return;
            } else if (crossedLineEnd) {
                break;
            } else {
                out += '"';
                ++m_pos;
            }
        }
        record.damaged = true;
    }

    // One line end: CR LF, CR, LF or NUL.
    void skipLineEnd()
    {
        if (atEnd())
            return;
        if (at(m_pos++) == '\r' && at(m_pos) == '\n')
            ++m_pos;
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

bool parseWholeNumber(const QByteArray &bytes, qlonglong *value)
{
    bool ok = false;
    *value = bytes.trimmed().toLongLong(&ok);
    return ok;
}

QDate parseDate(QByteArray bytes)
{
    bytes = bytes.trimmed();
    if (bytes.startsWith('#') && bytes.endsWith('#') && bytes.size() >= 2)
        bytes = bytes.mid(1, bytes.size() - 2).trimmed();
    const QList<QByteArray> parts = bytes.replace('/', '-').split('-');
    if (parts.size() != 3)
        return {};
    bool okYear = false, okMonth = false, okDay = false;
    const int year = parts[0].toInt(&okYear);
    const int month = parts[1].toInt(&okMonth);
    const int day = parts[2].toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return {};
    return QDate(year, month, day);
}

QString decodeText(const RawField &field, Cp932::Encoding encoding)
{
    // A line break of the file is a line break of the text; a CR of the text
    // itself was written as a reference.
    if (field.quoted && field.bytes.contains('\r'))
        return DayDataText::decode(QByteArray(field.bytes).replace("\r\n", "\n"), encoding);
    return DayDataText::decode(field.bytes, encoding);
}

QByteArray quoted(const QString &text)
{
    QByteArray bytes = DayDataText::encode(text);
    bytes.replace('"', "\"\"");
    bytes.replace("\n", "\r\n");
    return '"' + bytes + '"';
}

QByteArray record(int kind, const QDate &date, const QString &text1, const QString &text2, int number)
{
    QByteArray line = QByteArray::number(kind);
    line += ",#";
    line += date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    line += "#,";
    line += quoted(text1);
    line += ',';
    line += quoted(text2);
    line += ',';
    line += QByteArray::number(number);
    line += "\r\n";
    return line;
}

} // namespace

namespace DayDataText {

QByteArray encode(const QString &text)
{
    // CR and NUL are written as references: every line of the file ends in
    // CR LF, so a lone CR or a CR LF of a memo reads back as itself.
    if (!text.contains(QLatin1String("&#x")) && !text.contains(u'\r') && !text.contains(QChar(0))) {
        if (const std::optional<QByteArray> whole = Cp932::encode(text))
            return *whole;
    }
    QByteArray out;
    out.reserve(text.size() * 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
        const QStringView unit = QStringView(text).mid(i, pair ? 2 : 1);
        i += unit.size();
        // A literal "&#x" would read back as a reference; escape its ampersand.
        if (unit == u"&" && QStringView(text).mid(i).startsWith(u"#x")) {
            out += "&#x26;";
            continue;
        }
        const char32_t code = pair ? QChar::surrogateToUcs4(unit[0], unit[1]) : unit[0].unicode();
        if (code == u'\r' || code == 0) {
            out += "&#x" + QByteArray::number(static_cast<uint>(code), 16).toUpper() + ';';
        } else if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (const std::optional<QByteArray> bytes = Cp932::encode(unit)) {
            out += *bytes;
        } else {
            out += "&#x" + QByteArray::number(static_cast<uint>(code), 16).toUpper() + ';';
        }
    }
    return out;
}

QString decode(const QByteArray &bytes, Cp932::Encoding encoding)
{
    const QString text = Cp932::decode(bytes, encoding);
    if (!text.contains(QLatin1String("&#x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && QStringView(text).mid(i + 1).startsWith(u"#x")) {
            const qsizetype end = text.indexOf(u';', i + 3);
            if (end > i + 3 && end - i <= 10) {
                bool ok = false;
                const uint code = QStringView(text).mid(i + 3, end - i - 3).toUInt(&ok, 16);
                if (ok && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)) {
                    // Not fromUcs4: it would drop U+FEFF as a byte-order mark.
                    if (QChar::requiresSurrogates(code)) {
                        out += QChar(QChar::highSurrogate(code));
                        out += QChar(QChar::lowSurrogate(code));
                    } else {
                        out += QChar(static_cast<char16_t>(code));
                    }
                    i = end;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace DayDataText

namespace {
struct DayDataRecord
{
    qlonglong kind = 0;
    QDate date;
    qlonglong number = 0;
};

// The kind, date and number of a record that can be used.
std::optional<DayDataRecord> usableRecord(const RawRecord &record)
{
    const std::vector<RawField> &fields = record.fields;
    DayDataRecord out;
    if (record.damaged || fields.size() < 5 || !parseWholeNumber(fields[0].bytes, &out.kind))
        return std::nullopt;
    out.date = parseDate(fields[1].bytes);
    if (!out.date.isValid())
        return std::nullopt;
    if (out.kind != 0 && (!parseWholeNumber(fields[4].bytes, &out.number) || out.number < -32768 || out.number > 32767))
        return std::nullopt;
    return out;
}

// An editor's "Unicode" is UTF-16 with a byte-order mark. Its ASCII bytes
// stand beside NULs, which end lines here, so it is read as the same text in
// UTF-8, marked as such.
QByteArray asUtf8IfUtf16(const QByteArray &contents)
{
    const bool little = contents.startsWith("\xff\xfe");
    if (!little && !contents.startsWith("\xfe\xff"))
        return {};
    // A second mark is a character of the text, not the file's.
    QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return "\xef\xbb\xbf" + QString(utf16.decode(QByteArrayView(contents).sliced(2))).toUtf8();
}
} // namespace

DayDataReadResult readDayData(CalendarModel &model, const QByteArray &contents)
{
    DayDataReadResult result;
    result.file = DayDataReadResult::File::Read;
    const QByteArray fromUtf16 = asUtf8IfUtf16(contents);
    const Cp932::FileText file = Cp932::detectEncoding(fromUtf16.isEmpty() ? contents : fromUtf16);
    RecordReader reader(file.body);
    while (!reader.atEnd()) {
        const RawRecord raw = reader.next();
        const std::vector<RawField> &fields = raw.fields;
        if (!raw.damaged && fields.size() == 1 && fields[0].bytes.isEmpty() && !fields[0].quoted)
            continue; // an empty line
        const std::optional<DayDataRecord> record = usableRecord(raw);
        if (!record) {
            ++result.recordsSkipped;
            reader.skipFirstLineOf(raw);
            continue;
        }
        if (record->kind != 0) {
            const DayCell day { static_cast<qint16>(record->number), decodeText(fields[2], file.encoding),
                decodeText(fields[3], file.encoding) };
            // A day of the first grid's leading days still shows, but only the period is written back.
            if (!model.period().contains(record->date) && !day.isBlank())
                ++result.recordsOutside;
            if (DayCell *cell = model.cellAt(record->date))
                *cell = day;
        } else {
            const int index = model.monthIndex(record->date);
            const MonthRecord month { decodeText(fields[2], file.encoding), decodeText(fields[3], file.encoding) };
            if (index >= 0 && index < CalendarModel::MonthCount)
                model.month(index) = month;
            else if (month != MonthRecord())
                ++result.recordsOutside;
        }
        ++result.recordsRead;
    }
    return result;
}

DayDataReadResult loadDayData(CalendarModel &model, const QString &path)
{
    model.clearCells();
    const RegularFileRead file = readRegularFile(path);
    if (file.fault == RegularFileFault::Missing)
        return {};
    if (!file.ok()) {
        DayDataReadResult result;
        result.file = DayDataReadResult::File::Unreadable;
        result.errorString = file.reason;
        return result;
    }
    return readDayData(model, file.bytes);
}

QByteArray writeDayData(const CalendarModel &model)
{
    QByteArray out;
    out.reserve(16 * 1024);
    for (int tab = 1; tab <= CalendarModel::MonthCount; ++tab) {
        const MonthRecord &month = model.month(tab - 1);
        out += record(0, model.tabMonth(tab), month.pictureFile, month.monthMemo, 0);
    }
    const CalendarPeriod &period = model.period();
    for (QDate d = period.firstDay; d <= period.lastDay; d = d.addDays(1)) {
        const DayCell *cell = model.cellAt(d);
        if (!cell || cell->isBlank())
            continue;
        out += record(1, d, cell->memo1, cell->memo2, cell->flag);
    }
    return out;
}

DayDataWriteResult writeDayDataTo(const CalendarModel &model, QIODevice &device)
{
    DayDataWriteResult result;
    const QByteArray contents = writeDayData(model);
    // A device may take less than it is given; whatever it refuses is an error, never a shorter file.
    for (qsizetype done = 0; done < contents.size();) {
        const qint64 written = device.write(contents.constData() + done, contents.size() - done);
        if (written <= 0) {
            result.ok = false;
            result.errorString = device.errorString();
            return result;
        }
        done += written;
    }
    return result;
}

DayDataWriteResult saveDayData(const CalendarModel &model, const QString &path)
{
    DayDataWriteResult result;
    QSaveFile file(path);
    // Unbuffered, so that a full disk fails the write itself: a buffered save
    // file only learns of it in commit(), which then still replaces the old file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.ok = false;
        result.errorString = file.errorString();
        return result;
    }
    result = writeDayDataTo(model, file);
    if (!result.ok) {
        file.cancelWriting();
        return result;
    }
    if (!file.flush() || !file.commit()) {
        result.ok = false;
        result.errorString = file.errorString();
    }
    return result;
}
