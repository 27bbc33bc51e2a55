// SPDX-License-Identifier: MIT
#include "ui/common/windowframe.h"

#include <QStyle>
#include <QWidget>

namespace WindowFrame {

QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom());
    const QStyle *style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int caption = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(border, caption + border, border, border);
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
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

void resizeOuter(QWidget *window, const QSize &outerPixels)
{
    window->resize(window->size() + (outerPixels - outerSizePixels(window)));
}

} // namespace WindowFrame
