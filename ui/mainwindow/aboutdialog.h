// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// PIKOVer: the program's name, version and icon.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    static QString versionText();
};
