// SPDX-License-Identifier: MIT
#include "core/settingsgroups.h"
#include "ui/common/filedialogshape.h"
#include "ui/icalendar/icalendarimportdialog.h"
#include "ui/options/fontchooser.h"
#include "ui/options/monthpicturedialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {
// What a dialog was like when it stood on the screen.
struct Shown
{
    QRect frame;
    bool found = false;
    int dateColumn = -1;
    int dateColumnRight = -1;
    int listWidth = -1;
    int dateNeeds = -1;
};

// Runs `open`, which shows a dialog modally over its owner, and takes the
// dialog's measures once it stands, then cancels it.
Shown measureWhileOpen(const std::function<void()> &open)
{
    Shown shown;
    std::function<void()> look;
    look = [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(10, look);
            return;
        }
        shown.found = true;
        shown.frame = dialog->frameGeometry();
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            if (auto *list = files->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                shown.dateColumn = list->header()->sectionSize(3);
                shown.dateColumnRight = list->header()->sectionViewportPosition(3) + shown.dateColumn;
                shown.listWidth = list->viewport()->width();
            }
            shown.dateNeeds = FileDialogShape::dateColumnWidth(*files);
        }
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    open();
    return shown;
}
} // namespace

// The font chooser and the file dialogs stand centred over the window that
// opens them, like the program's other dialogs, also when that window is
// near the screen's top-left corner (where the main window starts), and the
// file list shows its dates whole.
class TestDialogPlacement : public QObject
{
    Q_OBJECT

private slots:
    void centredOverTheirWindow_data();
    void centredOverTheirWindow();
};

void TestDialogPlacement::centredOverTheirWindow_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("ownerSize");
    QTest::addColumn<QPoint>("ownerAt");
    // The options window (412 x 322) opens the font chooser; the main window
    // (527 x 407) the iCalendar dialogs; the picture window (453 x 170) its
    // file dialog. Each near the top-left corner and in the middle.
    for (const QPoint &at : { QPoint(8, 8), QPoint(150, 120) }) {
        const QString where = at.x() < 100 ? QStringLiteral(" near the corner") : QStringLiteral(" in the middle");
        QTest::newRow(qPrintable(QStringLiteral("font chooser") + where))
            << QStringLiteral("font") << QSize(412, 322) << at;
        QTest::newRow(qPrintable(QStringLiteral("iCalendar import") + where))
            << QStringLiteral("ics import") << QSize(527, 407) << at;
        QTest::newRow(qPrintable(QStringLiteral("iCalendar export") + where))
            << QStringLiteral("ics export") << QSize(527, 407) << at;
        QTest::newRow(qPrintable(QStringLiteral("picture file") + where))
            << QStringLiteral("picture") << QSize(453, 170) << at + QPoint(40, 120);
    }
}

void TestDialogPlacement::centredOverTheirWindow()
{
    QFETCH(QString, dialog);
    QFETCH(QSize, ownerSize);
    QFETCH(QPoint, ownerAt);
    QTemporaryDir dir;
    QWidget owner;
    owner.resize(ownerSize);
    owner.move(ownerAt);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    const Shown shown = measureWhileOpen([&] {
        if (dialog == u"font")
            FontChooser::choose(FontSpec { QStringLiteral("ＭＳ Ｐ明朝"), 9 }, {}, &owner);
        else if (dialog == u"ics import")
            chooseIcsFileToImport(&owner, dir.path());
        else if (dialog == u"ics export")
            chooseIcsFileToExport(&owner, dir.filePath(QStringLiteral("calendar.ics")));
        else
            choosePictureFile({ QStringLiteral("画像"), { QStringLiteral("*.bmp") }, QString(), dir.path() }, &owner);
    });
    QVERIFY(shown.found);
    const QRect screen = owner.screen()->availableGeometry();
    QVERIFY2(screen.contains(shown.frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(shown.frame.x())
                       .arg(shown.frame.y())
                       .arg(shown.frame.width())
                       .arg(shown.frame.height())));
    // Centred across its owner, as far as the pixels divide.
    QVERIFY2(std::abs(shown.frame.center().x() - owner.frameGeometry().center().x()) <= 1,
        qPrintable(
            QStringLiteral("%1 against %2").arg(shown.frame.center().x()).arg(owner.frameGeometry().center().x())));
    if (dialog != u"font") {
        QVERIFY(shown.dateColumn >= shown.dateNeeds);
        QVERIFY2(shown.dateColumnRight <= shown.listWidth,
            qPrintable(QStringLiteral("%1 > %2").arg(shown.dateColumnRight).arg(shown.listWidth)));
    }
}

QTEST_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
