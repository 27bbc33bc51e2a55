// SPDX-License-Identifier: MIT
#pragma once

class QFileDialog;

// The program's file dialogs as its other dialogs are: Qt's own dialog (the
// desktop's may open anywhere), at a size that lets it stand centred over the
// window that opens it, its date column wide enough for a whole date and time.
namespace FileDialogShape {
void apply(QFileDialog &dialog);
// The width the date column needs, in pixels, in the dialog's list font.
int dateColumnWidth(const QFileDialog &dialog);
} // namespace FileDialogShape
