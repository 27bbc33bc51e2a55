// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

struct IcsService;
class CalendarDocument;
class IcsImportDialog;
class Messenger;
class QWidget;
class SettingsStore;

// The ファイル menu's iCalendar commands: an import as one undo step (which
// the recovery copy follows like any change), and the export of the period.
class IcsCommands
{
public:
    // tell shows a line in the status bar.
    // `settings` keeps the calendar's identifier for the export's UIDs.
    IcsCommands(CalendarDocument &document, SettingsStore &settings, Messenger &messenger, QWidget *window,
        std::function<void(const QString &)> tell);

    // Where the reading and writing is done: the iCalendar module, opened
    // when first asked (null when it cannot be). Without one, both commands
    // say that they cannot work.
    void setService(std::function<const IcsService *()> service) { m_service = std::move(service); }

    // The file dialog, then the import or the export.
    void openImport();
    void openExport();
    // Reads the file, shows the import window (through runDialog when given,
    // for tests; true for OK) and applies the ticked events.
    bool importFile(const QString &path, const std::function<bool(IcsImportDialog &)> &runDialog = {});
    bool exportFile(const QString &path);
    // What both say when the module cannot be opened.
    static QString unavailableText();

private:
    CalendarDocument &m_document;
    SettingsStore &m_settings;
    Messenger &m_messenger;
    QWidget *m_window;
    std::function<void(const QString &)> m_tell;
    std::function<const IcsService *()> m_service;
    QString m_folder;
};
