// SPDX-License-Identifier: MIT
#include "ui/mainwindow/widgetmessenger.h"

#include "core/settingsstore.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

int captionRoomWidth(const QWidget *window)
{
    // The window manager draws the caption in a font of its own, often bold,
    // between the window's icon and its buttons.
    QFont font = window->font();
    font.setBold(true);
    const int buttonWidth = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 6 * buttonWidth;
}

namespace {
// A box is answered with the normal pointer, even during a busy command.
int execWithNormalPointer(QMessageBox &box)
{
    // A short text would leave the box too narrow for its caption, which the
    // window manager then shortens.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(captionRoomWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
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
