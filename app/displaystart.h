// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// While it lives (around the construction of the application object), a
// window system that cannot be reached (no DISPLAY, nobody listening there)
// or that does not answer within `patience` ends the program with
// "ディスプレイに接続できません。", the display's name and exit code 1, where
// Qt would abort with a core dump or wait for ever. Nothing has been read or
// written by then, so there is nothing to save.
class DisplayStart
{
public:
    static constexpr std::chrono::seconds patience { 10 };

    DisplayStart(int argc, char *argv[]);
    ~DisplayStart();
    DisplayStart(const DisplayStart &) = delete;
    DisplayStart &operator=(const DisplayStart &) = delete;

    // What the message names for each window system Qt would try: the
    // platforms of -platform or QT_QPA_PLATFORM ("wayland;xcb"), else X11.
    static QString displayNames(const QStringList &arguments);

private:
    std::mutex m_mutex;
    std::condition_variable m_started;
    bool m_done = false;
    std::thread m_watch;
};
