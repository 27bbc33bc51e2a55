// SPDX-License-Identifier: MIT
#include "core/calendardocument.h"

#include "core/datafolder.h"
#include "core/messenger.h"
#include "core/recoverycopy.h"
#include "core/rescuefile.h"
#include "core/settingsstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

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

QString stampOf(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool sameContents(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    return first.readAll() == second.readAll();
}

// A set-aside copy of this very file that an earlier start kept already.
QString earlierSetAside(const QString &dataPath)
{
    const QFileInfo data(dataPath);
    const QDir folder = data.absoluteDir();
    const QStringList names = folder.entryList(
        { data.completeBaseName() + QStringLiteral("-set-aside-*.") + data.suffix() }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (sameContents(folder.filePath(name), dataPath))
            return folder.filePath(name);
    }
    return {};
}

// A second name costs no disk space, so the file can be kept on a full disk too.
bool linkOrCopy(const QString &from, const QString &to, QString *errorString)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    QFile source(from);
    if (source.copy(to))
        return true;
    *errorString = source.errorString();
    return false;
}
} // namespace

CalendarDocument::CalendarDocument(
    SettingsStore &settings, Messenger &messenger, const QString &programFolder, QObject *parent)
    : QObject(parent), m_settings(settings), m_messenger(messenger), m_programFolder(programFolder), m_history(m_model)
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

QString CalendarDocument::recoveryPath() const
{
    return Recovery::pathFor(m_recoveryFolder.isEmpty() ? Recovery::folder() : m_recoveryFolder, dataPath());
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
    m_keepDataFile = m_settings.storedStartMonthUnusable();
}

void CalendarDocument::load()
{
    m_loaded = loadDayData(m_model, dataPath());
}

void CalendarDocument::offerRecovery()
{
    if (dataFileUnreadable()) {
        // The calendar shown is not PIKO.CSV's: a waiting copy stays for a
        // run that can read the file, and this run's changes go to a rescue
        // file, never to a copy that a later start would take over PIKO.CSV.
        followChangesInto(newRescueFilePath(rescueFolderInUse(), stampOf(QDateTime::currentDateTime())));
        m_history.clear();
        return;
    }
    const QString path = recoveryPath();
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
    followChangesInto(path);
    // What was read is where the history starts.
    m_history.clear();
}

void CalendarDocument::followChangesInto(const QString &copyPath)
{
    // From here on every change of the calendar reaches the copy within a second.
    m_recovery = std::make_unique<RecoveryCopy>(m_model, copyPath);
    const QString atTheClose = dataFileUnreadable()
        ? QStringLiteral("終了するときに、このファイルへもう一度保存します。")
        : QStringLiteral("PIKO.CSV は終了するときにいつもどおり保存されます。");
    m_recovery->setFailureHandler([this, copyPath, atTheClose](const QString &reason) {
        m_messenger.showError(QStringLiteral("復元用のコピーを書き込めませんでした。\n%1\n%2\n"
                                             "このまま異常終了すると、保存されていない変更は戻せません。%3")
                                  .arg(QDir::toNativeSeparators(copyPath), reason, atTheClose));
    });
    connect(&m_history, &CalendarHistory::calendarChanged, m_recovery.get(),
        [this](const CalendarChange &) { m_recovery->scheduleWrite(); });
}

bool CalendarDocument::recoveryCopyWaits()
{
    return Recovery::differsFromLoaded(recoveryPath(), m_model);
}

void CalendarDocument::tellIfTheDataCannotBeSaved()
{
    // An unreadable file is told once, and is not written in this run anyway.
    if (!dataFileUnreadable() && !canSaveDayDataIn(m_dataFolder))
        m_messenger.showError(QStringLiteral(
            "カレンダーを保存するフォルダーに書き込めません。\n%1\n"
            "このままでは終了するときに PIKO.CSV を保存できません。設定の System/Path を確かめてください。")
                                  .arg(QDir::toNativeSeparators(m_dataFolder)));
}

void CalendarDocument::tellAboutUnusableStartMonth()
{
    if (!m_keepDataFile)
        return;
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

void CalendarDocument::tellAboutTheDataFile()
{
    const QString path = QDir::toNativeSeparators(dataPath());
    if (dataFileUnreadable()) {
        m_messenger.showError(QStringLiteral("カレンダーのデータを読み込めません。\n\n%1\n%2\n\n"
                                             "空のカレンダーで始めます。このファイルは書き換えません。"
                                             "変更は、終了するときに別のファイルに保存します。")
                                  .arg(path, m_loaded.errorString));
        return;
    }
    // That file stays as it is until the calendar changes; the copy is kept then.
    if (!m_loaded.rewriteLosesRecords() || m_keepDataFile)
        return;
    QString error;
    QStringList lines;
    if (m_loaded.recordsSkipped > 0)
        lines
            << QStringLiteral("%1 のうち %2 件の記録は、読み込めませんでした。").arg(path).arg(m_loaded.recordsSkipped);
    if (m_loaded.recordsOutside > 0)
        lines << QStringLiteral("%1 のうち %2 件の記録は、カレンダーの期間 (%3から12ヶ月間) の外にあります。")
                     .arg(path)
                     .arg(m_loaded.recordsOutside)
                     .arg(SettingText::fromMonth(m_model.period().firstDay));
    lines << QStringLiteral("これらの記録は、終了するときに保存すると PIKO.CSV から除かれます。");
    if (keepSetAsideCopy(&error)) {
        lines << QStringLiteral("元のファイルは、そのまま次の名前で残しました。\n%1")
                     .arg(QDir::toNativeSeparators(m_setAsidePath));
        m_messenger.showInformation(lines.join(QLatin1Char('\n')));
    } else {
        lines << QStringLiteral("元のファイルを残せないため、このままでは PIKO.CSV を書き換えません。\n%1").arg(error);
        m_messenger.showError(lines.join(QLatin1Char('\n')));
    }
}

bool CalendarDocument::keepSetAsideCopy(QString *errorString)
{
    if (!m_setAsidePath.isEmpty())
        return true;
    const QString path = dataPath();
    m_setAsidePath = earlierSetAside(path);
    if (!m_setAsidePath.isEmpty())
        return true;
    // Named like a recovery copy set aside, beside the file.
    const QString base = path.chopped(4) + QStringLiteral("-set-aside-") + stampOf(QDateTime::currentDateTime());
    QString target = base + QStringLiteral(".CSV");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1.CSV").arg(n);
    if (!linkOrCopy(path, target, errorString))
        return false;
    m_setAsidePath = target;
    return true;
}

DayDataWriteResult CalendarDocument::writeDataFile()
{
    DayDataWriteResult result;
    if (dataFileUnreadable()) {
        result.ok = false;
        result.errorString
            = QStringLiteral("読み込めなかったファイルなので、書き換えません (%1)").arg(m_loaded.errorString);
        return result;
    }
    QString error;
    if (m_loaded.rewriteLosesRecords() && !keepSetAsideCopy(&error)) {
        result.ok = false;
        result.errorString = QStringLiteral("読み込めなかった記録や期間外の記録を含む元のファイルを残せないため、"
                                            "書き換えませんでした (%1)")
                                 .arg(error);
        return result;
    }
    return saveDayData(m_model, dataPath());
}

bool CalendarDocument::saveCalendar(bool someoneCanAnswer)
{
    if (dataFileUnreadable())
        return keepChangesOfAnUnreadableFile(someoneCanAnswer);
    const QString path = dataPath();
    const DayDataWriteResult saved = m_keepDataFile && !m_calendarChanged ? DayDataWriteResult() : writeDataFile();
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

bool CalendarDocument::keepChangesOfAnUnreadableFile(bool someoneCanAnswer)
{
    // Nothing of the run is lost when nothing changed; the file was never touched.
    if (!m_calendarChanged)
        return true;
    m_lastSaveFailed = true;
    const QString path = QDir::toNativeSeparators(dataPath());
    if (m_recovery && m_recovery->writeNow()) {
        report(QStringLiteral("%1 は読み込めなかったため、書き換えていません。\n"
                              "今回の変更は次のファイルに保存しました。\n%2")
                   .arg(path, QDir::toNativeSeparators(m_recovery->path())),
            someoneCanAnswer);
        return true;
    }
    const QString reason = m_recovery ? m_recovery->lastError() : QString();
    if (someoneCanAnswer) {
        return m_messenger.confirmAfterError(
            QStringLiteral("%1 は読み込めなかったため、書き換えていません。\n"
                           "今回の変更を保存するファイルも書き込めませんでした。\n%2\n%3\n\n保存せずに終了しますか？")
                .arg(path, m_recovery ? QDir::toNativeSeparators(m_recovery->path()) : QString(), reason));
    }
    rescueDayData(dataPath(), QStringLiteral("読み込めなかったファイルなので、書き換えません"));
    return true;
}

void CalendarDocument::report(const QString &text, bool someoneCanAnswer)
{
    if (someoneCanAnswer)
        m_messenger.showInformation(text);
    else
        reportUnattended(text);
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
