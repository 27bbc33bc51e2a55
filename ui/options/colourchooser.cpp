// SPDX-License-Identifier: MIT
#include "ui/options/colourchooser.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>

std::optional<QColor> chooseColour(const QColor &initial, std::function<void()> openHelp, QWidget *parent)
{
    QColorDialog dialog(initial, parent);
    dialog.setObjectName(QStringLiteral("ColourChooser"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
        help->setText(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [openHelp] {
            if (openHelp)
                openHelp();
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}
