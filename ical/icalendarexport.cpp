// SPDX-License-Identifier: MIT
#include "ical/icalendarexport.h"

#include "core/calendarmodel.h"
#include "core/outputfile.h"
#include "core/settingkeys.h"
#include "core/settingsstore.h"
#include "ical/icalendarmemotext.h"
#include "ical/libicalsupport.h"

#include <QStringList>
#include <QUuid>

namespace IcsExport {

namespace {

icaltimetype dateValue(const QDate &date)
{
    icaltimetype value = icaltime_null_date();
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return value;
}

void addX(icalcomponent *component, const char *name, const QByteArray &value)
{
    // An X value keeps commas and semicolons as they are, where a TEXT
    // value would read back split at each comma.
    icalproperty *property = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(component, property);
}

icalcomponent *allDayEvent(const QDate &date, const QByteArray &uid, const QString &summary, icaltimetype stamp)
{
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(dateValue(date)));
    icalcomponent_add_property(event, icalproperty_new_dtend(dateValue(date.addDays(1))));
    icalcomponent_add_property(event, icalproperty_new_summary(summary.toUtf8().constData()));
    return event;
}

QByteArray uidOf(const QDate &date, const char *line, const QByteArray &calendarId)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1() + '-' + line + '-' + calendarId + "@piko";
}

bool isIdentifier(const QString &text)
{
    return text.size() == 32 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

} // namespace

QByteArray calendarId(SettingsStore &settings)
{
    QString id = settings.text(Keys::IcsCalendarId);
    if (!isIdentifier(id)) {
        id = QUuid::createUuid().toString(QUuid::Id128);
        settings.save(Keys::IcsCalendarId, id);
        settings.sync();
    }
    return id.toLatin1();
}

QByteArray write(const CalendarModel &model, const QDateTime &stamp, const QByteArray &calendarId)
{
    prepareLibical();
    const LibicalPointer<icalcomponent, icalcomponent_free> calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//piko//ぴこれだ//JA"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype stampValue
        = icaltime_from_timet_with_zone(stamp.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());

    const CalendarPeriod &period = model.period();
    for (int month = 0; month < CalendarModel::MonthCount; ++month) {
        const QString &memo = model.month(month).monthMemo;
        if (memo.isEmpty())
            continue;
        const QDate first = model.tabMonth(month + 1);
        icalcomponent *event = allDayEvent(first, uidOf(first, "month", calendarId), memo, stampValue);
        icalcomponent_add_property(event, icalproperty_new_categories("月メモ"));
        addX(event, "X-PIKO-KIND", "MONTH");
        addX(event, "X-PIKO-MONTH-TEXT", IcsMemoText::encoded(memo));
        icalcomponent_add_component(calendar.get(), event);
    }
    QByteArrayList markedSundays;
    for (QDate day = period.firstDay; day <= period.lastDay; day = day.addDays(1)) {
        const DayCell *cell = model.cellAt(day);
        if (cell == nullptr)
            continue;
        const bool hasMemo = !cell->memo1.isEmpty() || !cell->memo2.isEmpty();
        // The general fill marks every Sunday: a phone need not show an event for each.
        if (!hasMemo && cell->isHoliday() && day.dayOfWeek() == Qt::Sunday)
            markedSundays << day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        if (!hasMemo && !(cell->isHoliday() && day.dayOfWeek() != Qt::Sunday))
            continue;
        icalcomponent *event = allDayEvent(
            day, uidOf(day, "day", calendarId), IcsMemoText::daySummary(cell->memo1, cell->memo2), stampValue);
        if (cell->isHoliday()) {
            icalcomponent_add_property(event, icalproperty_new_categories("休日"));
            icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        }
        addX(event, "X-PIKO-KIND", "DAY");
        if (!cell->memo1.isEmpty())
            addX(event, "X-PIKO-TEXT1", IcsMemoText::encoded(cell->memo1));
        if (!cell->memo2.isEmpty())
            addX(event, "X-PIKO-TEXT2", IcsMemoText::encoded(cell->memo2));
        icalcomponent_add_component(calendar.get(), event);
    }
    if (!markedSundays.isEmpty())
        addX(calendar.get(), "X-PIKO-MARKED", markedSundays.join(','));
    for (int month = 0; month < CalendarModel::MonthCount; ++month) {
        const QString &picture = model.month(month).pictureFile;
        if (!picture.isEmpty())
            addX(calendar.get(), "X-PIKO-PICTURE",
                model.tabMonth(month + 1).toString(QStringLiteral("yyyyMM")).toLatin1() + ','
                    + IcsMemoText::encoded(picture));
    }

    char *text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

SaveResult save(const CalendarModel &model, const QString &path, const QDateTime &stamp, const QByteArray &calendarId)
{
    SaveResult result;
    const QByteArray bytes = write(model, stamp, calendarId);
    OutputFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.ok = false;
        result.errorString = file.errorString();
    }
    return result;
}

} // namespace IcsExport
