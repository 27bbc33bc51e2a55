// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

// The application's style, but for the menu bar's extension arrow, which it
// gives as an icon that is read only when it is first drawn. Every menu bar
// makes its extension button at once, and the style would read that icon's
// three pictures through the image plugins then, though a menu bar that
// fits its window never shows the button.
class DeferredIconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The style to draw with, by its key ("fusion").
    explicit DeferredIconStyle(const QString &baseKey);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
};
