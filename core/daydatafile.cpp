// SPDX-License-Identifier: MIT
#include "daydatafile.h"

#include "calendarmodel.h"
#include "cp932.h"

#include <QFile>
#include <QSaveFile>

#include <optional>
#include <vector>

namespace {

// One record's fields as raw bytes, quotes removed, and whether each was quoted.
struct RawField
{
    QByteArray bytes;
    bool quoted = false;
};

// Splits the file into records. A quoted field may hold commas, doubled quotes
// and line breaks; an unquoted one ends at the next comma or line end.
class RecordReader
{
public:
    explicit RecordReader(const QByteArray &data) : m_data(data) { }

    bool atEnd() const { return m_pos >= m_data.size(); }

    std::vector<RawField> next()
    {
        std::vector<RawField> fields;
        for (;;) {
            skipBlanks();
            RawField field;
            if (peek() == '"') {
                field.quoted = true;
                ++m_pos;
                readQuoted(field.bytes);
                // Anything after the closing quote up to the separator belongs to no field.
                while (!atEnd() && peek() != ',' && peek() != '\r' && peek() != '\n')
                    ++m_pos;
            } else {
                while (!atEnd() && peek() != ',' && peek() != '\r' && peek() != '\n')
                    field.bytes += m_data[m_pos++];
                field.bytes = field.bytes.trimmed();
            }
            fields.push_back(std::move(field));
            if (!atEnd() && peek() == ',') {
                ++m_pos;
                continue;
            }
            skipLineEnd();
            return fields;
        }
    }

private:
    char peek() const { return m_data[m_pos]; }

    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t'))
            ++m_pos;
    }

    void readQuoted(QByteArray &out)
    {
        while (!atEnd()) {
            if (peek() == '"') {
                ++m_pos;
                if (atEnd() || peek() != '"')
                    return;
            }
            // Whole characters at a time, so a double-byte character is never split.
            const qsizetype width = Cp932::characterWidth(m_data, m_pos);
            out += QByteArrayView(m_data).sliced(m_pos, width);
            m_pos += width;
        }
    }

    void skipLineEnd()
    {
        if (!atEnd() && peek() == '\r')
            ++m_pos;
        if (!atEnd() && peek() == '\n')
            ++m_pos;
    }

    const QByteArray &m_data;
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

QString decodeText(const RawField &field)
{
    QString text = DayDataText::decode(field.bytes);
    if (field.quoted)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QByteArray quoted(const QString &text)
{
    QByteArray bytes = DayDataText::encode(text);
    bytes.replace('"', "\"\"");
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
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
    if (!text.contains(QLatin1String("&#x"))) {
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
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (const std::optional<QByteArray> bytes = Cp932::encode(unit)) {
            out += *bytes;
        } else {
            out += "&#x" + QByteArray::number(static_cast<uint>(code), 16).toUpper() + ';';
        }
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    const QString text = Cp932::decode(bytes);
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
                if (ok && code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)) {
                    const char32_t c = code;
                    out += QString::fromUcs4(&c, 1);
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

DayDataReadResult readDayData(CalendarModel &model, const QByteArray &contents)
{
    DayDataReadResult result;
    result.opened = true;
    RecordReader reader(contents);
    while (!reader.atEnd()) {
        const std::vector<RawField> fields = reader.next();
        if (fields.size() == 1 && fields[0].bytes.isEmpty() && !fields[0].quoted)
            continue; // an empty line
        qlonglong kind = 0;
        qlonglong number = 0;
        const QDate date = fields.size() >= 2 ? parseDate(fields[1].bytes) : QDate();
        if (fields.size() < 5 || !parseWholeNumber(fields[0].bytes, &kind) || !date.isValid()
            || (kind != 0 && (!parseWholeNumber(fields[4].bytes, &number) || number < -32768 || number > 32767))) {
            ++result.recordsSkipped;
            continue;
        }
        if (kind != 0) {
            if (DayCell *cell = model.cellAt(date)) {
                cell->memo1 = decodeText(fields[2]);
                cell->memo2 = decodeText(fields[3]);
                cell->flag = static_cast<qint16>(number);
            }
        } else {
            const int index = model.monthIndex(date);
            if (index >= 0 && index < CalendarModel::MonthCount) {
                MonthRecord &month = model.month(index);
                month.pictureFile = decodeText(fields[2]);
                month.monthMemo = decodeText(fields[3]);
            }
        }
        ++result.recordsRead;
    }
    return result;
}

DayDataReadResult loadDayData(CalendarModel &model, const QString &path)
{
    model.setFirstCellDate(model.computeFirstCellDate());
    model.clearCells();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readDayData(model, file.readAll());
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
