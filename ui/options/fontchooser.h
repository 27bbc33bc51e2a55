// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingsgroups.h"

#include <QDialog>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The program's font dialog: scalable families that have a script, the four
// styles Windows offers for every face, a size in points and a sample. It has
// no effects (underline, strike-out, colour).
class FontChooser : public QDialog
{
public:
    FontChooser(const FontSpec &initial, std::function<void()> openHelp, QWidget *parent = nullptr);

    FontSpec chosen() const;

    // The families offered: scalable ones, without those whose only writing system is Symbol.
    static QStringList offeredFamilies();
    // The offered family a stored face name shows as: itself, its installed twin, or the
    // family it resolves to.
    static QString shownFamily(const QString &faceName, const QStringList &offered);
    static std::optional<FontSpec> choose(const FontSpec &initial, std::function<void()> openHelp, QWidget *parent);

private:
    void updateSample();

    QListWidget *m_families;
    QListWidget *m_styles;
    QLineEdit *m_size;
    QListWidget *m_sizes;
    QLabel *m_sample;
    QDialogButtonBox *m_buttons;
};
