// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"
#include "core/settingkeys.h"
#include "core/settingsstore.h"
#include "tests/boxmessenger.h"
#include "ui/mainwindow/mainwindow.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A main window's world in one temporary folder: the program's folder with
// the shipped rule file, which is also the data folder, a settings store
// starting the calendar in January 2026, the model of the window last
// started and a messenger that
// answers as told. Test classes inherit it next to QObject.
struct MainWindowHome
{
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // The calendar of the window last started.
    const CalendarModel *m_model = nullptr;
    BoxMessenger m_messenger;

    bool createHome()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
        m_settings->save(Keys::Start, QStringLiteral("2026年1月"));
        m_model = nullptr;
        m_messenger = BoxMessenger();
        return QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
            m_dir->filePath(QStringLiteral("Holiday.ini")));
    }

    void releaseHome()
    {
        m_settings.reset();
        m_dir.reset();
    }

    QString csvPath() const { return m_dir->filePath(QStringLiteral("PIKO.CSV")); }
    QString rescueDir() const { return m_dir->filePath(QStringLiteral("rescue")); }

    // Started and shown; the recovery copy goes to recoveryFolder when one is named.
    std::unique_ptr<MainWindow> startWindow(const QString &recoveryFolder = {})
    {
        auto window = std::make_unique<MainWindow>(*m_settings, m_messenger, m_dir->path());
        m_model = &window->document().model();
        window->document().setRescueFolder(rescueDir());
        if (!recoveryFolder.isEmpty())
            window->document().setRecoveryFolder(recoveryFolder);
        window->startUp();
        window->show();
        return window;
    }
};
