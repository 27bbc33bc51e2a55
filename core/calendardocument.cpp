// SPDX-License-Identifier: MIT
#include "core/calendardocument.h"

#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/messenger.h"
#include "core/recoverycopy.h"
#include "core/rescuefile.h"
#include "core/settingsstore.h"

#include <QDateTime>
#include <QDir>
#include <QTextStream>

namespace {
void reportUnattended(const QString &text)
{
    // Nobody sees a box now; standard error reaches the terminal or the session's log.
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        err << QStringLiteral("piko: ") << line << '\n';
    err.flush();
}
} // namespace

CalendarDocument::CalendarDocument(
    CalendarModel &model, SettingsStore &settings, Messenger &messenger, const QString &programFolder, QObject *parent)
    : QObject(parent), m_model(model), m_settings(settings), m_messenger(messenger), m_programFolder(programFolder),
      m_history(model)
{
    connect(&m_history, &CalendarHistory::calendarChanged, this, [this] { m_calendarChanged = true; });
}

CalendarDocument::~CalendarDocument() = default;

QString CalendarDocument::dataPath() const
{
    return dayDataPath(m_dataFolder);
}

QString CalendarDocument::rescueFolderInUse() const
{
    return m_rescueFolder.isEmpty() ? rescueFolder() : m_rescueFolder;
}

void CalendarDocument::findDataFolder()
{
    m_dataFolder = resolveDataFolder(m_settings, m_programFolder);
}

void CalendarDocument::fixPeriod()
{
    m_model.fixPeriod(m_settings.startMonth());
    // The one place the running calendar takes its week start: the day table
    // is laid out with it, so a new one counts from the next start.
    m_model.setWeekStart(m_settings.weekStart());
}

void CalendarDocument::load()
{
    loadDayData(m_model, dataPath());
}

void CalendarDocument::offerRecovery()
{
    const QString folder = m_recoveryFolder.isEmpty() ? Recovery::folder() : m_recoveryFolder;
    const QString path = Recovery::pathFor(folder, dataPath());
    if (Recovery::differsFromLoaded(path, m_model)) {
        // A copy always holds the twelve month records; one without a single
        // record was damaged on the disk, and taking it would save an empty
        // calendar over PIKO.CSV at the close.
        CalendarModel restored = m_model;
        const bool readable = loadDayData(restored, path).recordsRead > 0;
        if (readable && m_messenger.confirm(Recovery::questionText())) {
            m_model = restored;
            m_calendarChanged = true;
        } else {
            const QString aside = Recovery::setAside(path, QDateTime::currentDateTime());
            if (aside.isEmpty())
                m_messenger.showError(
                    QStringLiteral("前回の変更のファイルを移せませんでした。\n%1").arg(QDir::toNativeSeparators(path)));
            else if (!readable)
                m_messenger.showError(QStringLiteral("前回の変更のファイルが壊れているため、復元できません。\n"
                                                     "ファイルは次の名前で残しました。\n%1")
                                          .arg(QDir::toNativeSeparators(aside)));
        }
    }
    // From here on every change of the calendar reaches the copy within a second.
    m_recovery = std::make_unique<RecoveryCopy>(m_model, path);
    m_recovery->setFailureHandler([this, path](const QString &reason) {
        m_messenger.showError(QStringLiteral("復元用のコピーを書き込めませんでした。\n%1\n%2\n"
                                             "このまま異常終了すると、保存されていない変更は戻せません。"
                                             "PIKO.CSV は終了するときにいつもどおり保存されます。")
                                  .arg(QDir::toNativeSeparators(path), reason));
    });
    connect(&m_history, &CalendarHistory::calendarChanged, m_recovery.get(),
        [this](const CalendarChange &) { m_recovery->scheduleWrite(); });
    // What was read is where the history starts.
    m_history.clear();
}

void CalendarDocument::tellIfTheDataCannotBeSaved()
{
    if (!canSaveDayDataIn(m_dataFolder))
        m_messenger.showError(QStringLiteral(
            "カレンダーを保存するフォルダーに書き込めません。\n%1\n"
            "このままでは終了するときに PIKO.CSV を保存できません。設定の System/Path を確かめてください。")
                                  .arg(QDir::toNativeSeparators(m_dataFolder)));
}

void CalendarDocument::tellAboutUnusableStartMonth()
{
    if (!m_settings.storedStartMonthUnusable())
        return;
    m_keepDataFile = true;
    m_messenger.showInformation(
        QStringLiteral(
            "作成開始年月の設定「%1」は、100年から9999年の間に収まるカレンダーの開始年月ではないため使えません。"
            "%2から12ヶ月間のカレンダーを表示します。\n\n"
            "%3 は、カレンダーを変更するまで書き換えません。")
            .arg(m_settings.text(Keys::Start), SettingText::fromMonth(m_model.period().firstDay),
                QDir::toNativeSeparators(dataPath())));
}

void CalendarDocument::tellAboutRescueFiles()
{
    const QStringList files = rescueFiles(rescueFolderInUse());
    if (files.isEmpty())
        return;
    QStringList shown;
    for (const QString &file : files)
        shown << QDir::toNativeSeparators(file);
    m_messenger.showInformation(QStringLiteral(
        "以前の終了時にカレンダーのデータを保存できなかったため、次のファイルに保存してあります。\n\n%1\n\n"
        "その内容に戻すには、ぴこれだを終了してから、このファイルを\n%2\nとしてコピーしてください。"
        "このファイルを移動するか削除するまで、起動するたびにお知らせします。")
                                    .arg(shown.join(QLatin1Char('\n')), QDir::toNativeSeparators(dataPath())));
}

bool CalendarDocument::saveDayData(bool someoneCanAnswer)
{
    const QString path = dataPath();
    const DayDataWriteResult saved
        = m_keepDataFile && !m_calendarChanged ? DayDataWriteResult() : ::saveDayData(m_model, path);
    m_lastSaveFailed = !saved.ok;
    // PIKO.CSV now holds every change; otherwise the copy stays for the next start.
    if (m_recovery && saved.ok)
        m_recovery->discard();
    else if (m_recovery)
        m_recovery->writeNow();
    if (saved.ok)
        return true;
    if (someoneCanAnswer) {
        const QString question = QStringLiteral("カレンダーのデータを保存できませんでした。\n\n%1\n%2\n\n"
                                                "保存せずに終了しますか？")
                                     .arg(QDir::toNativeSeparators(path), saved.errorString);
        return m_messenger.confirmAfterError(question);
    }
    rescueDayData(path, saved.errorString);
    return true;
}

void CalendarDocument::saveSettings(bool someoneCanAnswer)
{
    if (m_settings.sync())
        return;
    m_lastSaveFailed = true;
    const QString text = QStringLiteral("設定を保存できませんでした。\n\n%1\n%2")
                             .arg(QDir::toNativeSeparators(m_settings.fileName()), m_settings.syncError());
    if (someoneCanAnswer)
        m_messenger.showError(text);
    else
        reportUnattended(text);
}

void CalendarDocument::rescueDayData(const QString &path, const QString &reason)
{
    const RescueResult rescue = writeRescueFile(m_model, rescueFolderInUse(), QDateTime::currentDateTime());
    QString text = QStringLiteral("カレンダーのデータを保存できませんでした: %1: %2")
                       .arg(QDir::toNativeSeparators(path), reason);
    if (rescue.ok)
        text += QStringLiteral("\n代わりに次のファイルに保存しました: %1").arg(QDir::toNativeSeparators(rescue.path));
    else
        text += QStringLiteral("\n控えのファイルも書けませんでした: %1: %2")
                    .arg(QDir::toNativeSeparators(rescue.path), rescue.errorString);
    reportUnattended(text);
}
