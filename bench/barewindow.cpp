// SPDX-License-Identifier: MIT
// The yardstick for the program's start: the least a Qt program does to show
// a main window of the same client size (7905 x 5835 twips at 96 dpi) with
// a label in it.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ぴこれだ"));
    window.setCentralWidget(new QLabel(QStringLiteral("カレンダー作成ツール"), &window));
    window.resize(527, 389);
    window.show();
    return app.exec();
}
