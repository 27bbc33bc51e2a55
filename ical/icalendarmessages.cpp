// SPDX-License-Identifier: MIT
#include "ical/icalendarimport.h"

#include <QStringList>

namespace IcsImport {

// The limits named in the messages come from a default Limits, not from the result. Fault::None
// gives an empty string.
QString faultMessage(const ReadResult &result, const QString &fileName)
{
    const QString name = QStringLiteral("「") + fileName + QStringLiteral("」");
    switch (result.fault) {
    case ReadResult::Fault::None:
        return {};
    case ReadResult::Fault::CannotOpen:
        return name + QStringLiteral("を開けません。\n") + result.detail;
    case ReadResult::Fault::TooLarge:
        // arg() binds to the literal before + joins it to the name, so a "%1" in the file name
        // stays as it is. The shift turns bytes into MB: 10485760 >> 20 is 10.
        return name
            + QStringLiteral("は大きすぎるため読み込めません (%1 MB まで)。").arg(Limits().maximumFileBytes >> 20);
    case ReadResult::Fault::NotText:
        return name
            + QStringLiteral("は UTF-8 でも Shift_JIS でもない文字を含むため読み込めません (%1 行目)。")
                  .arg(result.line);
    case ReadResult::Fault::NotICalendar:
        return name + QStringLiteral("は iCalendar のファイルではありません。");
    case ReadResult::Fault::Truncated:
        return name + QStringLiteral("は途中で切れているか壊れているため読み込めません。");
    case ReadResult::Fault::LineTooLong:
        return name
            + QStringLiteral("には長すぎる行があるため読み込めません (%1 KB まで)。")
                  .arg(Limits().maximumLineBytes >> 10);
    case ReadResult::Fault::TooManyEvents:
        return name + QStringLiteral("は予定が多すぎるため読み込めません (%1 件まで)。").arg(Limits().maximumEvents);
    case ReadResult::Fault::RunawayRule:
        return name + QStringLiteral("は繰り返しの計算が多すぎるため読み込めません。");
    case ReadResult::Fault::TooManyOccurrences:
        return name
            + QStringLiteral("は期間内の予定が多すぎるため読み込めません (%1 件まで)。")
                  .arg(Limits().maximumOccurrences);
    }
    // Reached only by a value that has no case above; without a default label, a compiler can warn
    // when a new Fault is not handled.
    return {};
}

QString countsText(const ReadResult &result)
{
    // Marks and pictures sit in the same list as the events, so they are counted and taken off: 12
    // occurrences with 3 marks and 1 picture show 8 events.
    qsizetype marks = 0;
    qsizetype pictures = 0;
    for (const Occurrence &occurrence : result.occurrences) {
        marks += occurrence.origin == Occurrence::Origin::ExportedMark ? 1 : 0;
        pictures += occurrence.origin == Occurrence::Origin::ExportedPicture ? 1 : 0;
    }
    QString text = QStringLiteral("期間内の予定 %1 件、期間外の予定 %2 件")
                       .arg(result.occurrences.size() - marks - pictures)
                       .arg(result.outside);
    if (marks > 0)
        text += QStringLiteral("、休日の印 %1 日").arg(marks);
    if (pictures > 0)
        text += QStringLiteral("、月の画像 %1 枚").arg(pictures);
    if (result.cancelled > 0)
        text += QStringLiteral("、取り消された予定 %1 件").arg(result.cancelled);
    if (!result.skipped.isEmpty())
        text += QStringLiteral("、読み取れなかった予定 %1 件 (読み込みません)").arg(result.skipped.size());
    return text;
}

QString encodingText(const ReadResult &result)
{
    // The sentence has no subject: runImportIcs prints the file name in front of it.
    return result.readAsCp932 ? QStringLiteral("UTF-8 ではないため Shift_JIS (CP932) として読みました。") : QString();
}

QString skippedText(const SkippedEvent &skipped)
{
    // The reason is filled in last and the summary goes through its own literal, so a "%1" in
    // either is not taken for a place to fill.
    QString text = QStringLiteral("%1 行目: %2").arg(skipped.line).arg(skipped.reason);
    if (!skipped.summary.isEmpty())
        text += QStringLiteral(" (%1)").arg(skipped.summary);
    return text;
}

QString datesText(const Occurrence &occurrence)
{
    QString first = occurrence.firstDay.toString(QStringLiteral("yyyy/MM/dd"));
    if (occurrence.timed)
        first += QLatin1Char(' ') + occurrence.startTime.toString(QStringLiteral("HH:mm"));
    // lastDay belongs to the range itself, so equal days show as one date.
    if (occurrence.lastDay <= occurrence.firstDay)
        return first;
    // The year is repeated only when it changes: 2025/03/01 to 03/04, but 2024/12/30 to
    // 2025/01/02.
    const QString lastForm = occurrence.lastDay.year() == occurrence.firstDay.year() ? QStringLiteral("MM/dd")
                                                                                     : QStringLiteral("yyyy/MM/dd");
    return first + QChar(0xFF5E) + occurrence.lastDay.toString(lastForm);
}

QString appliedText(const Applied &applied)
{
    // Built like countsText, but from what IcsImport::apply did. It has no line end, as
    // runImportIcs goes on with the counts of the read.
    QString text = QStringLiteral("入れた予定 %1 件").arg(applied.placed);
    if (applied.marks > 0)
        text += QStringLiteral("、休日の印 %1 日").arg(applied.marks);
    if (applied.pictures > 0)
        text += QStringLiteral("、月の画像 %1 枚").arg(applied.pictures);
    if (applied.withoutSummary > 0)
        text += QStringLiteral("、件名のない予定 %1 件 (何も入りません)").arg(applied.withoutSummary);
    if (applied.lineTaken > 0)
        text += QStringLiteral("、メモがすでにあり入れなかった予定 %1 件").arg(applied.lineTaken);
    return text;
}

QString stepText()
{
    // The label runImportIcs gives to the change it hands to CalendarDocument::apply.
    return QStringLiteral("iCalendar の読み込み");
}

} // namespace IcsImport
