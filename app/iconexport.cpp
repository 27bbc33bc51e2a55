// SPDX-License-Identifier: MIT
// Writes the program's icon into an icon theme folder, one PNG per size
// (FOLDER/NxN/apps/piko.png), for the desktop's menu.
#include "ui/mainwindow/appicon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: piko_iconexport FOLDER SIZE...\n");
        return 2;
    }
    const QDir theme(arguments[1]);
    for (const QString &sizeText : arguments.mid(2)) {
        const int size = sizeText.toInt();
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = theme.filePath(folder + QStringLiteral("/piko.png"));
        if (size <= 0 || !theme.mkpath(folder) || !appIconPixmap(size).save(path, "PNG")) {
            std::fprintf(stderr, "piko_iconexport: cannot write %s\n", qPrintable(QDir::toNativeSeparators(path)));
            return 1;
        }
    }
    return 0;
}
