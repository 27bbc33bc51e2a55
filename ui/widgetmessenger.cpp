// SPDX-License-Identifier: MIT
#include "widgetmessenger.h"

#include "settingsstore.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace {
// A box is answered with the normal pointer, even during a busy command.
int execWithNormalPointer(QMessageBox &box)
{
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    return answer;
}

QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return static_cast<QMessageBox::StandardButton>(execWithNormalPointer(box));
}
} // namespace

WidgetMessenger::WidgetMessenger(QWidget *parent) : m_parent(parent) { }

void WidgetMessenger::beep()
{
    QApplication::beep();
}

void WidgetMessenger::showError(const QString &text, const QString &caption)
{
    beep();
    QMessageBox box(
        QMessageBox::Critical, caption.isEmpty() ? SettingsStore::appName : caption, text, QMessageBox::Ok, m_parent);
    execWithNormalPointer(box);
}

void WidgetMessenger::showInformation(const QString &text, const QString &caption)
{
    beep();
    QMessageBox box(QMessageBox::Information, caption.isEmpty() ? SettingsStore::appName : caption, text,
        QMessageBox::Ok, m_parent);
    execWithNormalPointer(box);
}

bool WidgetMessenger::confirm(const QString &text)
{
    beep();
    return ask(m_parent, QMessageBox::Information, QStringLiteral("確認"), text) == QMessageBox::Yes;
}

bool WidgetMessenger::confirmAfterError(const QString &text)
{
    beep();
    return ask(m_parent, QMessageBox::Critical, SettingsStore::appName, text) == QMessageBox::Yes;
}

void WidgetMessenger::showPlain(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, SettingsStore::appName, text, QMessageBox::Ok, m_parent);
    execWithNormalPointer(box);
}

void WidgetMessenger::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void WidgetMessenger::processPendingEvents()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
