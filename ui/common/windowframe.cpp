// SPDX-License-Identifier: MIT
#include "ui/common/windowframe.h"

#include <QStyle>
#include <QWidget>

namespace WindowFrame {

int guessedCaptionHeight(const QWidget *window)
{
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

QMargins guessedMargins(const QWidget *window)
{
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    return QMargins(border, guessedCaptionHeight(window) + border, border, border);
}

QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom());
    return guessedMargins(window);
}

QSize outerSizePixels(const QWidget *window)
{
    const QMargins margins = frameMargins(window);
    return window->size().grownBy(margins);
}

int captionHeightPixels(const QWidget *window)
{
    if (window->frameGeometry() != window->geometry())
        return window->geometry().top() - window->frameGeometry().top();
    return guessedCaptionHeight(window);
}

void resizeOuter(QWidget *window, const QSize &outerPixels)
{
    window->resize(window->size() + (outerPixels - outerSizePixels(window)));
}

} // namespace WindowFrame
