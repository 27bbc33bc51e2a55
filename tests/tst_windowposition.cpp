// SPDX-License-Identifier: MIT
// Where the main window opens from its stored position, and what it stores.
#include "core/calendarmodel.h"
#include "core/settingsstore.h"
#include "tests/fakemessenger.h"
#include "ui/common/windowframe.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestWindowPosition : public QObject
{
    Q_OBJECT

private slots:
    void storedPosition_data();
    void storedPosition();
    void placedByTheFrameOnceKnown_data();
    void placedByTheFrameOnceKnown();
};

namespace {
// A window manager that frames the window only some time after it is shown:
// until then it tells no frame.
class LateFramedWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    std::optional<QMargins> frame;

protected:
    std::optional<QMargins> knownFrameMargins() const override { return frame; }
};

// What the window system sends when it has framed and mapped the window.
void exposeAgain(QWidget *window)
{
    QExposeEvent expose(QRegion(QRect(QPoint(0, 0), window->size())));
    QApplication::sendEvent(window->windowHandle(), &expose);
}
} // namespace

void TestWindowPosition::storedPosition_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("keptAsStored");
    QTest::newRow("on the screen") << "1500"
                                   << "3000" << true;
    // Only the caption's left end shows: it can still be taken with the mouse.
    QTest::newRow("mostly off to the right, caption reachable")
        << QString::number(15 * (QGuiApplication::primaryScreen()->availableGeometry().right() - 100)) << "1500"
        << true;
    QTest::newRow("typed by hand") << "-99999"
                                   << "-99999" << false;
    QTest::newRow("a removed monitor on the right") << "1e+09"
                                                    << "1500" << false;
    QTest::newRow("caption above the screen") << "1500"
                                              << "-3000" << false;
    QTest::newRow("far below") << "1500"
                               << "1e30" << false;
}

void TestWindowPosition::storedPosition()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(bool, keptAsStored);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.writeFirstRunDefaults(100, 100);
    settings.save(Keys::PosLeft, left);
    settings.save(Keys::PosTop, top);
    FakeMessenger messenger;
    MainWindow window(settings, messenger, dir.path());
    window.startUp();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Placed again by the frame that became known on exposure.
    QCoreApplication::processEvents();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (keptAsStored) {
        QCOMPARE(window.pos(), QPoint(qRound(left.toDouble() / 15), qRound(top.toDouble() / 15)));
    } else {
        QVERIFY2(screen.contains(window.frameGeometry().topLeft()), qPrintable(QDebug::toString(window.pos())));
        QVERIFY(screen.intersects(window.frameGeometry()));
    }
    QVERIFY(window.close());
    // Whatever was stored, whole numbers come back, in the form of the window's place.
    static const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    QVERIFY2(whole.match(settings.text(Keys::PosLeft)).hasMatch(), qPrintable(settings.text(Keys::PosLeft)));
    QVERIFY2(whole.match(settings.text(Keys::PosTop)).hasMatch(), qPrintable(settings.text(Keys::PosTop)));
    if (keptAsStored) {
        QCOMPARE(settings.text(Keys::PosLeft), left);
        QCOMPARE(settings.text(Keys::PosTop), top);
    } else {
        QCOMPARE(settings.text(Keys::PosLeft), QString::number(qRound(window.pos().x() * 15.0)));
        QCOMPARE(settings.text(Keys::PosTop), QString::number(qRound(window.pos().y() * 15.0)));
    }
}

void TestWindowPosition::placedByTheFrameOnceKnown_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<bool>("onScreen");
    const QMargins thin(1, 20, 1, 1);
    QTest::newRow("thinner than the guess") << "4500"
                                            << "3000" << thin << true;
    QTest::newRow("thicker than the guess") << "1500"
                                            << "3000" << QMargins(6, 40, 6, 6) << true;
    QTest::newRow("no frame at all") << "1500"
                                     << "3000" << QMargins() << true;
    QTest::newRow("off every screen") << "1e+09"
                                      << "3000" << thin << false;
}

void TestWindowPosition::placedByTheFrameOnceKnown()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QMargins, frame);
    QFETCH(bool, onScreen);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.writeFirstRunDefaults(100, 100);
    settings.save(Keys::PosLeft, left);
    settings.save(Keys::PosTop, top);
    FakeMessenger messenger;
    LateFramedWindow window(settings, messenger, dir.path());
    window.startUp();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    // Until the frame is known, the frame is guessed: the client area lies
    // inside the guess, whose corner stands at the window's place.
    const QMargins guess = WindowFrame::guessedMargins(&window);
    const QPoint place = window.geometry().topLeft() - QPoint(guess.left(), guess.top());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (onScreen)
        QCOMPARE(place, QPoint(qRound(left.toDouble() / 15), qRound(top.toDouble() / 15)));
    else
        QVERIFY2(screen.contains(place), qPrintable(QDebug::toString(place)));

    // The frame becomes known late, on a later exposure: the window is placed
    // again so that this frame's corner, not the guess's, stands at the place.
    window.frame = frame;
    exposeAgain(&window);
    QTRY_COMPARE(window.geometry().topLeft(), place + QPoint(frame.left(), frame.top()));

    // Later events of a frame that stays the same leave the window where it
    // is: a window the user has moved is not pulled back.
    const QRect placed = window.geometry();
    window.setGeometry(placed.translated(-40, -30));
    exposeAgain(&window);
    QApplication::processEvents();
    QCOMPARE(window.geometry(), placed.translated(-40, -30));
    window.setGeometry(placed);
    exposeAgain(&window);
    QApplication::processEvents();

    // A window at its place stores the outer corner it was read with, not
    // one moved by the frame's size.
    QVERIFY(window.close());
    if (onScreen) {
        QCOMPARE(settings.text(Keys::PosLeft), left);
        QCOMPARE(settings.text(Keys::PosTop), top);
    } else {
        QCOMPARE(settings.text(Keys::PosLeft), QString::number(place.x() * 15));
        QCOMPARE(settings.text(Keys::PosTop), QString::number(place.y() * 15));
    }
}

QTEST_MAIN(TestWindowPosition)
#include "tst_windowposition.moc"
