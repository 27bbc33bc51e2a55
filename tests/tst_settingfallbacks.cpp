// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "core/settingkeys.h"
#include "core/settingsstore.h"
#include "print/pagesetup.h"
#include "print/printsettings.h"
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

// What each reader makes of the settings, one line per value it uses.
QStringList printReads(const SettingsStore &settings)
{
    const PrintSettings print = PrintSettings::read(settings);
    const MonthGridSettings grid = MonthGridSettings::read(settings);
    return {
        QStringLiteral("margins %1 %2 %3 %4")
            .arg(print.marginTop)
            .arg(print.marginBottom)
            .arg(print.marginLeft)
            .arg(print.marginRight),
        QStringLiteral("picture area %1, layout %2, year %3")
            .arg(print.pictureArea)
            .arg(print.layout)
            .arg(print.yearLayout),
        QStringLiteral("title ") + fontText(grid.titleFont),
        QStringLiteral("weekdays ") + fontText(grid.weekdayFont),
        QStringLiteral("days ") + fontText(grid.dayFont),
        QStringLiteral("memos ") + fontText(grid.memoFont),
        QStringLiteral("names %1 %2").arg(grid.japaneseMonthNames).arg(grid.japaneseWeekdayNames),
        QStringLiteral("other months %1, lines %2 %3")
            .arg(grid.noCurrent)
            .arg(grid.horizontalLines)
            .arg(grid.verticalLines),
        QStringLiteral("week start %1").arg(grid.weekStart),
        QStringLiteral("colours %1 %2 %3").arg(grid.sundayColour).arg(grid.saturdayColour).arg(grid.weekdayColour),
        QStringLiteral("memo lines %1 %2, circles %3 %4")
            .arg(grid.memo1Shown)
            .arg(grid.memo2Shown)
            .arg(grid.holidayCircles)
            .arg(grid.circleFitsNumber),
        QStringLiteral("day colours ") + coloursText(dayColoursFrom(settings)),
    };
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
    CalendarModel model;
    MainWindow window(settings, model, messenger, folder);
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
    reads << QStringLiteral("day font ") + fontText(model.dayFont);
    reads << QStringLiteral("day colours ") + coloursText(model.dayColours);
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
        if (section == "Print" || section == "Day" || section == "Month" || section == "WeekDay")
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

    QCOMPARE(printReads(*removed), printReads(*present));
    QCOMPARE(previewReads(*removed), previewReads(*present));
    CalendarModel model;
    model.fixPeriod(QDate(2027, 1, 1));
    model.setWeekStart(0);
    QCOMPARE(optionsReads(*removed, model), optionsReads(*present, model));
    QCOMPARE(mainWindowReads(*removed, dir.path()), mainWindowReads(*present, dir.path()));
    QCOMPARE(removed->text(*key), fallbackText(*key));
}

QTEST_MAIN(TestSettingFallbacks)
#include "tst_settingfallbacks.moc"
