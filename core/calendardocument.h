// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarhistory.h"

#include <QObject>
#include <QString>

#include <memory>

class CalendarModel;
class Messenger;
class RecoveryCopy;
class SettingsStore;

// The open calendar: PIKO.CSV read into the model, every change as an undo
// step, the recovery copy kept while it runs, and the checked save at the
// end. It asks and tells through the messenger and owns no window.
class CalendarDocument : public QObject
{
public:
    CalendarDocument(CalendarModel &model, SettingsStore &settings, Messenger &messenger, const QString &programFolder,
        QObject *parent = nullptr);
    ~CalendarDocument() override;

    const CalendarModel &model() const { return m_model; }
    const SettingsStore &settings() const { return m_settings; }
    CalendarHistory &history() { return m_history; }
    // The one way the calendar changes: one undo step.
    bool apply(const CalendarEdit &edit) { return m_history.apply(edit); }

    // The folder of PIKO.CSV, from System/Path or the program's folder.
    void findDataFolder();
    QString dataFolder() const { return m_dataFolder; }
    // The twelve months from System/Start and the week start from
    // WeekDay/Start, before the day table is read.
    void fixPeriod();
    // Reads PIKO.CSV for the period and the week start the model has.
    void load();
    // Offers the recovery copy of a run that did not end; from then on the
    // copy follows every change, and the history starts empty.
    void offerRecovery();
    // Said at the start, while nothing is lost yet.
    void tellIfTheDataCannotBeSaved();
    // A stored start month that no calendar of the years 100 to 9999 can
    // begin with is told; PIKO.CSV then stays as it is until the calendar
    // is changed.
    void tellAboutUnusableStartMonth();
    // The notice of rescue files that earlier ends left.
    void tellAboutRescueFiles();

    // Saves PIKO.CSV. When that fails: asks whether to end unsaved (false:
    // the user stays) while someone can answer, else writes a rescue file and
    // says so on standard error.
    bool saveDayData(bool someoneCanAnswer);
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
    QString dataPath() const;
    QString rescueFolderInUse() const;
    void rescueDayData(const QString &path, const QString &reason);

    CalendarModel &m_model;
    SettingsStore &m_settings;
    Messenger &m_messenger;
    const QString m_programFolder;
    QString m_dataFolder;
    CalendarHistory m_history;
    std::unique_ptr<RecoveryCopy> m_recovery;
    QString m_rescueFolder;
    QString m_recoveryFolder;
    bool m_lastSaveFailed = false;
    bool m_nobodyToAnswer = false;
    // The stored start month could not be used: PIKO.CSV, written for another
    // period, stays as it is until the calendar is changed.
    bool m_keepDataFile = false;
    bool m_calendarChanged = false;
};
