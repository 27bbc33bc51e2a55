// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/daydatafile.h"

#include <QObject>
#include <QString>

#include <memory>

class Messenger;
class RecoveryCopy;
class SettingsStore;

// The open calendar: it owns the model, reads PIKO.CSV into it, makes every
// change an undo step, keeps the recovery copy while it runs and writes
// PIKO.CSV back, checked. The window and the command line open it alike; it
// asks and tells through the messenger and owns no window.
class CalendarDocument : public QObject
{
public:
    CalendarDocument(
        SettingsStore &settings, Messenger &messenger, const QString &programFolder, QObject *parent = nullptr);
    ~CalendarDocument() override;

    const CalendarModel &model() const { return m_model; }
    const SettingsStore &settings() const { return m_settings; }
    CalendarHistory &history() { return m_history; }
    // The one way the calendar changes: one undo step.
    bool apply(const CalendarEdit &edit) { return m_history.apply(edit); }

    // The folder of PIKO.CSV, from System/Path or the program's folder.
    void findDataFolder();
    QString dataFolder() const { return m_dataFolder; }
    QString dataPath() const;
    // The twelve months from System/Start and the week start from
    // WeekDay/Start, before the day table is read.
    void fixPeriod();
    // Reads PIKO.CSV for the period and the week start the model has.
    void load();
    // What the read found: an unreadable file, records a rewrite would drop.
    const DayDataReadResult &loaded() const { return m_loaded; }
    // PIKO.CSV is there but could not be read: it is never written over in
    // this run, and the run's changes go to a rescue file.
    bool dataFileUnreadable() const { return m_loaded.file == DayDataReadResult::File::Unreadable; }

    // Offers the recovery copy of a run that did not end; from then on the
    // copy follows every change, and the history starts empty.
    void offerRecovery();
    // Whether a recovery copy of an earlier run waits to be offered at the
    // next start of the window (a copy that holds what was read is removed).
    bool recoveryCopyWaits();
    QString recoveryPath() const;
    // Said at the start, while nothing is lost yet.
    void tellIfTheDataCannotBeSaved();
    // An unreadable PIKO.CSV, or one whose records a rewrite would drop: the
    // latter is set aside first, and the user told where.
    void tellAboutTheDataFile();
    // A stored start month that no calendar of the years 100 to 9999 can
    // begin with is told; PIKO.CSV then stays as it is until the calendar
    // is changed.
    void tellAboutUnusableStartMonth();
    // The notice of rescue files that earlier ends left.
    void tellAboutRescueFiles();

    // Writes PIKO.CSV. Refused for a file that could not be read; a file
    // whose records the rewrite would drop is first kept once, unchanged,
    // under a set-aside name beside it.
    DayDataWriteResult writeDataFile();
    // Where PIKO.CSV as read was kept by writeDataFile() or
    // tellAboutTheDataFile(); empty while it was not.
    QString setAsidePath() const { return m_setAsidePath; }
    // The close's save. When PIKO.CSV cannot be written: asks whether to end
    // unsaved (false: the user stays) while someone can answer, else writes a
    // rescue file and says so on standard error. A run on an unreadable file
    // keeps its changes in a rescue file and says where.
    bool saveCalendar(bool someoneCanAnswer);
    // Writes the settings; a failure is told, or said on standard error.
    void saveSettings(bool someoneCanAnswer);
    // Whether the last save of the data or the settings failed.
    bool lastSaveFailed() const { return m_lastSaveFailed; }
    // From now on nobody can answer a question (a termination signal, the
    // program ending): a failed save goes to a rescue file instead of asking.
    void setNobodyToAnswer() { m_nobodyToAnswer = true; }
    bool someoneCanAnswer() const { return !m_nobodyToAnswer; }

    // Where rescue files are written and looked for (the per-user data folder).
    void setRescueFolder(const QString &folder) { m_rescueFolder = folder; }
    // Where the recovery copy of the data is kept (the per-user recovery folder).
    void setRecoveryFolder(const QString &folder) { m_recoveryFolder = folder; }
    RecoveryCopy *recoveryCopy() const { return m_recovery.get(); }

private:
    QString rescueFolderInUse() const;
    void followChangesInto(const QString &copyPath);
    bool keepSetAsideCopy(QString *errorString);
    bool keepChangesOfAnUnreadableFile(bool someoneCanAnswer);
    void rescueDayData(const QString &path, const QString &reason);
    void report(const QString &text, bool someoneCanAnswer);

    CalendarModel m_model;
    SettingsStore &m_settings;
    Messenger &m_messenger;
    const QString m_programFolder;
    QString m_dataFolder;
    CalendarHistory m_history;
    std::unique_ptr<RecoveryCopy> m_recovery;
    QString m_rescueFolder;
    QString m_recoveryFolder;
    DayDataReadResult m_loaded;
    QString m_setAsidePath;
    bool m_lastSaveFailed = false;
    bool m_nobodyToAnswer = false;
    // The stored start month could not be used: PIKO.CSV, written for another
    // period, stays as it is until the calendar is changed.
    bool m_keepDataFile = false;
    bool m_calendarChanged = false;
};
