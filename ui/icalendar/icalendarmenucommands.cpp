// SPDX-License-Identifier: MIT
#include "ui/icalendar/icalendarmenucommands.h"

#include "core/calendardocument.h"
#include "core/messenger.h"
#include "core/settingsgroups.h"
#include "core/settingsstore.h"
#include "ical/icalendarservice.h"
#include "ui/icalendar/icalendarimportdialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

namespace {
// Line 2 unless only line 1 is shown: a memo of a hidden line shows nowhere,
// on screen or on paper, and the import would seem to do nothing.
int shownMemoLine(const SettingsStore &settings)
{
    const DaySettings day = DaySettings::read(settings);
    return day.memo1Shown && !day.memo2Shown ? 1 : 2;
}
} // namespace

namespace {
const IcsService *serviceOrNull(const std::function<const IcsService *()> &service)
{
    return service ? service() : nullptr;
}
} // namespace

IcsCommands::IcsCommands(CalendarDocument &document, SettingsStore &settings, Messenger &messenger, QWidget *window,
    std::function<void(const QString &)> tell)
    : m_document(document), m_settings(settings), m_messenger(messenger), m_window(window), m_tell(std::move(tell))
{
}

void IcsCommands::openImport()
{
    const QString path = chooseIcsFileToImport(m_window, m_folder.isEmpty() ? QDir::homePath() : m_folder);
    if (!path.isEmpty())
        importFile(path);
}

bool IcsCommands::importFile(const QString &path, const std::function<bool(IcsImportDialog &)> &runDialog)
{
    if (m_document.history().isRecording()) {
        m_messenger.beep();
        return false;
    }
    const IcsService *service = serviceOrNull(m_service);
    if (service == nullptr) {
        m_messenger.showError(unavailableText());
        return false;
    }
    m_folder = QFileInfo(path).absolutePath();
    IcsImport::ReadResult read;
    {
        BusyPointer busy(m_messenger);
        read = service->readFile(path, m_document.model().period(), QTimeZone::systemTimeZone(), IcsImport::Limits());
    }
    if (!read.ok()) {
        m_messenger.showError(IcsImport::faultMessage(read, QFileInfo(path).fileName()));
        return false;
    }
    IcsImportDialog dialog(read, m_document.model(), m_window, shownMemoLine(m_document.settings()));
    if (!(runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted))
        return false;
    const QList<IcsImport::Occurrence> chosen = dialog.chosenOccurrences();
    const IcsImport::Options options = dialog.options();
    IcsImport::Applied applied;
    // One step for the whole file.
    m_document.apply({ IcsImport::stepText(),
        [chosen, options, &applied](CalendarModel &model) { applied = IcsImport::apply(model, chosen, options); } });
    // Otherwise the bar goes on showing whatever the command before said.
    m_tell(QStringLiteral("「%1」: %2").arg(QFileInfo(path).fileName(), IcsImport::appliedText(applied)));
    return true;
}

void IcsCommands::openExport()
{
    const QString path = chooseIcsFileToExport(m_window, m_document.dataFolder() + QStringLiteral("/PIKO.ics"));
    if (!path.isEmpty())
        exportFile(path);
}

bool IcsCommands::exportFile(const QString &path)
{
    const IcsService *service = serviceOrNull(m_service);
    if (service == nullptr) {
        m_messenger.showError(unavailableText());
        return false;
    }
    const IcsExport::SaveResult saved
        = service->save(m_document.model(), path, QDateTime::currentDateTimeUtc(), service->calendarId(m_settings));
    if (!saved.ok) {
        m_messenger.showError(QStringLiteral("「%1」に書き出せません。\n%2").arg(path, saved.errorString));
        return false;
    }
    m_tell(QStringLiteral("「%1」に書き出しました。").arg(QFileInfo(path).fileName()));
    return true;
}

QString IcsCommands::unavailableText()
{
    return QStringLiteral("iCalendar の読み込みと書き出しの部品 (libpiko_ics.so) を開けません。");
}
