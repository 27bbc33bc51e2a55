// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "core/settingkeys.h"
#include "core/settingsgroups.h"
#include "core/settingsstore.h"
#include "print/monthgridsettings.h"
#include "print/pagesetup.h"
#include "tests/boxmessenger.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/daycellpanel.h"
#include "ui/monthview/monthview.h"
#include "ui/options/colourswatch.h"
#include "ui/options/optionsdialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <memory>

namespace {
QString fontText(const FontSpec &font)
{
    return QStringLiteral("%1 %2 %3 %4").arg(font.name).arg(font.size).arg(font.bold).arg(font.italic);
}

QString coloursText(const DayColours &colours)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(colours.holidayColourMarking)
        .arg(colours.holidayColour)
        .arg(colours.sundayColour)
        .arg(colours.saturdayColour)
        .arg(colours.weekdayColour);
}

// Every value of the settings groups.
QStringList groupsText(
    const DaySettings &day, const HolidaySettings &holiday, const MonthSettings &month, const WeekDaySettings &week)
{
    return {
        QStringLiteral("day: memo lines %1 %2").arg(day.memo1Shown).arg(day.memo2Shown),
        QStringLiteral("day: font ") + fontText(day.dayFont),
        QStringLiteral("day: memo font ") + fontText(day.memoFont),
        QStringLiteral("day: colours %1 %2 %3").arg(day.sundayColour).arg(day.saturdayColour).arg(day.weekdayColour),
        QStringLiteral("day: koyomi %1 %2 %3").arg(day.koyomi.rokuyo).arg(day.koyomi.kyureki).arg(day.koyomi.sekki),
        QStringLiteral("holiday: %1 %2 %3 %4")
            .arg(holiday.colourMarking)
            .arg(holiday.circles)
            .arg(holiday.circleFitsNumber)
            .arg(holiday.colour),
        QStringLiteral("day colours ") + coloursText(DayColours::from(day, holiday)),
        QStringLiteral("month: names %1, memo %2").arg(month.japaneseNames).arg(month.monthMemoShown),
        QStringLiteral("month: font ") + fontText(month.titleFont),
        QStringLiteral("month: other months %1 %2, lines %3 %4")
            .arg(month.noCurrent)
            .arg(month.noCurrentTicked)
            .arg(month.horizontalLines)
            .arg(month.verticalLines),
        QStringLiteral("weekday: start %1, names %2").arg(week.weekStart).arg(week.japaneseNames),
        QStringLiteral("weekday: font ") + fontText(week.font),
    };
}

QStringList groupReads(const SettingsStore &settings)
{
    return groupsText(DaySettings::read(settings), HolidaySettings::read(settings), MonthSettings::read(settings),
        WeekDaySettings::read(settings));
}

// What the print reads, one line per value it uses.
QStringList printReads(const SettingsStore &settings)
{
    const PrintSettings print = PrintSettings::read(settings);
    const MonthGridSettings grid = MonthGridSettings::read(settings);
    return QStringList {
        QStringLiteral("margins %1 %2 %3 %4")
            .arg(print.marginTop)
            .arg(print.marginBottom)
            .arg(print.marginLeft)
            .arg(print.marginRight),
        QStringLiteral("picture area %1, layout %2, year %3")
            .arg(print.pictureArea)
            .arg(print.layout)
            .arg(print.yearLayout),
        QStringLiteral("grid colours ") + coloursText(grid.dayColours),
    }
    + groupsText(grid.day, grid.holiday, grid.month, grid.weekDay);
}

QStringList previewReads(const SettingsStore &settings)
{
    const PageSetup::Values values = PageSetup::load(settings);
    QStringList reads;
    for (const QString &margin : values.margins)
        reads << margin;
    reads << values.pictureArea << QString::number(values.layout);
    return reads;
}

// The options window's controls as it opens.
QStringList optionsReads(SettingsStore &settings, CalendarModel &model)
{
    BoxMessenger messenger;
    OptionsDialog dialog(model, settings, messenger, {});
    QStringList reads;
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (button->isCheckable())
            reads << button->objectName() + QStringLiteral(" ") + QString::number(button->isChecked());
    for (const QLineEdit *box : dialog.findChildren<QLineEdit *>())
        if (!box->objectName().isEmpty())
            reads << box->objectName() + QStringLiteral(" ") + box->text();
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("OPTCLT(%1)").arg(i);
        const auto *swatch = static_cast<const ColourSwatch *>(dialog.findChild<QWidget *>(name));
        reads << name + QStringLiteral(" ") + QString::number(swatch->value());
    }
    return reads;
}

// The main window after its start: month tabs, weekday header and day cells.
QStringList mainWindowReads(SettingsStore &settings, const QString &folder)
{
    BoxMessenger messenger;
    MainWindow window(settings, messenger, folder);
    window.document().setRecoveryFolder(folder);
    window.document().setRescueFolder(folder);
    window.startUp();
    MonthView *view = window.monthView();
    QStringList reads;
    reads << QStringLiteral("tab font ") + view->tabStrip()->font().family();
    for (int k = 0; k < view->tabStrip()->count(); ++k)
        reads << QStringLiteral("tab ") + view->tabStrip()->tabText(k);
    for (int column = 0; column < 7; ++column) {
        const QLineEdit *box = view->weekdayBox(column);
        reads << QStringLiteral("header %1 %2 %3")
                     .arg(box->text(), box->font().family(), box->palette().color(QPalette::Text).name());
    }
    reads << QStringLiteral("day font ") + view->cell(0)->numberFont().toString();
    reads << QStringLiteral("day colours ") + coloursText(view->dayColours());
    reads << QStringLiteral("grid starts ") + view->gridStartDate().toString(Qt::ISODate);
    for (int i = 0; i < CalendarModel::GridCellCount; ++i)
        reads << QStringLiteral("cell %1 %2").arg(view->cell(i)->caption(), view->cell(i)->numberColour().name());
    window.runClosingSequence();
    return reads;
}

QString fallbackText(const SettingKey &key)
{
    return QString::fromUtf8(key.readDefault ? key.readDefault : key.firstRunText);
}
} // namespace

class TestSettingFallbacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingKeyReadsAsItsFirstRunValueEverywhere_data();
    void missingKeyReadsAsItsFirstRunValueEverywhere();
    void nonFiniteFontSizeReadsAsItsFirstRunValueEverywhere_data();
    void nonFiniteFontSizeReadsAsItsFirstRunValueEverywhere();

private:
    // A store as the first run leaves it, with the key removed or holding the
    // text a missing key stands for.
    std::unique_ptr<SettingsStore> store(const QTemporaryDir &dir, const SettingKey &key, bool removed);
};

void TestSettingFallbacks::initTestCase()
{
    installFontSubstitutions();
}

std::unique_ptr<SettingsStore> TestSettingFallbacks::store(
    const QTemporaryDir &dir, const SettingKey &key, bool removed)
{
    const QString file = dir.filePath(removed ? QStringLiteral("removed.ini") : QStringLiteral("present.ini"));
    {
        SettingsStore settings(file);
        settings.writeFirstRunDefaults(100, 100);
        settings.save(Keys::Start, QStringLiteral("2027年1月"));
        if (!removed)
            settings.save(key, fallbackText(key));
    }
    if (removed) {
        QSettings ini(file, QSettings::IniFormat);
        ini.remove(QString::fromUtf8(key.section) + QLatin1Char('/') + QString::fromUtf8(key.key));
        ini.sync();
    }
    auto settings = std::make_unique<SettingsStore>(file);
    return settings;
}

void TestSettingFallbacks::missingKeyReadsAsItsFirstRunValueEverywhere_data()
{
    QTest::addColumn<const void *>("keyAddress");
    QList<const SettingKey *> keys(std::begin(Keys::firstRunOrder), std::end(Keys::firstRunOrder));
    keys.append(
        QList<const SettingKey *>(std::begin(Keys::notWrittenByFirstRun), std::end(Keys::notWrittenByFirstRun)));
    for (const SettingKey *key : keys) {
        const QByteArray section(key->section);
        if (section == "Print" || section == "Day" || section == "Holiday" || section == "Month"
            || section == "WeekDay")
            QTest::newRow(section + '/' + key->key) << static_cast<const void *>(key);
    }
}

void TestSettingFallbacks::missingKeyReadsAsItsFirstRunValueEverywhere()
{
    QFETCH(const void *, keyAddress);
    const auto *key = static_cast<const SettingKey *>(keyAddress);
    QVERIFY(!fallbackText(*key).isEmpty());
    QTemporaryDir dir;
    QVERIFY(QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        dir.filePath(QStringLiteral("Holiday.ini"))));
    const auto removed = store(dir, *key, true);
    const auto present = store(dir, *key, false);
    QVERIFY(!removed->contains(QString::fromUtf8(key->section), QString::fromUtf8(key->key)));

    QCOMPARE(groupReads(*removed), groupReads(*present));
    QCOMPARE(printReads(*removed), printReads(*present));
    QCOMPARE(previewReads(*removed), previewReads(*present));
    CalendarModel model;
    model.fixPeriod(QDate(2027, 1, 1));
    model.setWeekStart(0);
    QCOMPARE(optionsReads(*removed, model), optionsReads(*present, model));
    QCOMPARE(mainWindowReads(*removed, dir.path()), mainWindowReads(*present, dir.path()));
    QCOMPARE(removed->text(*key), fallbackText(*key));
}

void TestSettingFallbacks::nonFiniteFontSizeReadsAsItsFirstRunValueEverywhere_data()
{
    QTest::addColumn<const void *>("keyAddress");
    QTest::addColumn<QString>("stored");
    for (const char *text : { "nan", "NaN", "-nan", "inf", "+INF", "-Infinity", "1e999", " nan" })
        QTest::newRow(QByteArray("Day/DayFontSize ") + text) << static_cast<const void *>(&Keys::DayFontSize) << text;
    for (const SettingKey *key : { &Keys::MemoFontSz, &Keys::MonthFontSz, &Keys::WDFontSz }) {
        for (const char *text : { "nan", "inf" })
            QTest::newRow(QByteArray(key->section) + '/' + key->key + ' ' + text)
                << static_cast<const void *>(key) << text;
    }
}

// NaN and the infinities are no numbers of a font size: read like any other
// malformed value, not as the least size (day numbers of half a point).
void TestSettingFallbacks::nonFiniteFontSizeReadsAsItsFirstRunValueEverywhere()
{
    QFETCH(const void *, keyAddress);
    QFETCH(QString, stored);
    const auto *key = static_cast<const SettingKey *>(keyAddress);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        dir.filePath(QStringLiteral("Holiday.ini"))));
    const auto nonFinite = store(dir, *key, true);
    nonFinite->save(*key, stored);
    const auto present = store(dir, *key, false);
    QCOMPARE(nonFinite->text(*key), stored);

    QCOMPARE(groupReads(*nonFinite), groupReads(*present));
    QCOMPARE(printReads(*nonFinite), printReads(*present));
    CalendarModel model;
    model.fixPeriod(QDate(2027, 1, 1));
    model.setWeekStart(0);
    QCOMPARE(optionsReads(*nonFinite, model), optionsReads(*present, model));
    QCOMPARE(mainWindowReads(*nonFinite, dir.path()), mainWindowReads(*present, dir.path()));
}

QTEST_MAIN(TestSettingFallbacks)
#include "tst_settingfallbacks.moc"
