// SPDX-License-Identifier: MIT
#include "ui/monthview/daycellaccessible.h"

#include "core/calendarmodel.h"
#include "core/calendarnames.h"
#include "ui/monthview/daycellpanel.h"

#include <QAccessibleWidget>
#include <QStringList>

QString dayCellAccessibleName(const QDate &date)
{
    return QStringLiteral("%1年%2月%3日（%4）")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(weekdayNames(true).at(weekdayNumber(date) - 1));
}

QString dayCellRedDayText(bool red, const QString &holidayName)
{
    if (!red)
        return QStringLiteral("平日");
    return holidayName.isEmpty() ? QStringLiteral("休日") : QStringLiteral("休日 ") + holidayName;
}

QString dayCellAccessibleDescription(
    const QString &redDay, const QString &memo1, const QString &memo2, const QString &koyomi)
{
    QStringList lines { redDay };
    for (const QString &line : { memo1, memo2, koyomi })
        if (!line.isEmpty())
            lines << line;
    return lines.join(QLatin1Char('\n'));
}

namespace {
class DayCellAccessible : public QAccessibleWidget
{
public:
    explicit DayCellAccessible(DayCellPanel *panel) : QAccessibleWidget(panel, QAccessible::Button) { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = panel()->isHoliday();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            emit panel()->clicked(panel()->index());
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    DayCellPanel *panel() const { return static_cast<DayCellPanel *>(widget()); }
};

QAccessibleInterface *dayCellFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DayCellPanel") && object && object->isWidgetType())
        return new DayCellAccessible(static_cast<DayCellPanel *>(object));
    return nullptr;
}
} // namespace

void installDayCellAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(dayCellFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
