// SPDX-License-Identifier: MIT
// The recovery copy of the day data: written within a second of a change,
// offered at the next start after a crash, removed by a normal close.
#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/recoverycopy.h"
#include "core/settingsstore.h"
#include "tests/boxmessenger.h"
#include "tests/mainwindowhome.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/monthview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

CalendarModel january2026()
{
    CalendarModel model;
    model.setWeekStart(0);
    model.fixPeriod(QDate(2026, 1, 1));
    model.setFirstCellDate(model.computeFirstCellDate());
    return model;
}
} // namespace

class TestRecoveryCopy : public QObject, private MainWindowHome
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changeIsWrittenAndReadsBack();
    void changesWithinASecondShareOneLaterWrite();
    void onePerDataFile();
    void copyLikePikoCsvIsRemovedWithoutAQuestion();
    void setAsideKeepsTheCopyUnderATimeStamp();
    void startAsksAndYesRestores();
    void startAsksAndNoSetsTheCopyAside();
    void editsReachTheCopyAndANormalCloseRemovesIt();
    void monthRecordAloneReachesTheCopy_data();
    void monthRecordAloneReachesTheCopy();
    void failedSaveAtTheCloseKeepsTheCopy();
    void copyThatCannotBeWrittenIsToldOnce();

private:
    std::unique_ptr<MainWindow> start();
    QString recoveryDir() const { return m_dir->filePath(QStringLiteral("recovery")); }
    QString copyPath() const { return Recovery::pathFor(recoveryDir(), csvPath()); }
};

void TestRecoveryCopy::init()
{
    QVERIFY(createHome());
}

void TestRecoveryCopy::cleanup()
{
    releaseHome();
}

std::unique_ptr<MainWindow> TestRecoveryCopy::start()
{
    return startWindow(recoveryDir());
}

void TestRecoveryCopy::changeIsWrittenAndReadsBack()
{
    CalendarModel model = january2026();
    RecoveryCopy copy(model, copyPath());
    model.cellAt(QDate(2026, 1, 5))->memo1 = QStringLiteral("会議, \"午後\"");
    copy.scheduleWrite();
    QTRY_COMPARE(copy.writeCount(), 1);
    QVERIFY2(copy.lastError().isEmpty(), qPrintable(copy.lastError()));
    QCOMPARE(readFile(copy.path()), writeDayData(model));
    // No temporary file is left beside it.
    QCOMPARE(QDir(recoveryDir()).entryList(QDir::Files), QStringList { QFileInfo(copy.path()).fileName() });
    qInfo("one write of the recovery copy took %lld us", copy.lastWriteMicroseconds());
}

void TestRecoveryCopy::changesWithinASecondShareOneLaterWrite()
{
    CalendarModel model = january2026();
    RecoveryCopy copy(model, copyPath());
    copy.scheduleWrite();
    QTRY_COMPARE(copy.writeCount(), 1);
    for (int day = 1; day <= 20; ++day) {
        model.cellAt(QDate(2026, 2, day))->flag = -1;
        copy.scheduleWrite();
    }
    QVERIFY(copy.writePending());
    QCOMPARE(copy.writeCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(copy.writeCount(), 2, 5000);
    QCOMPARE(readFile(copy.path()), writeDayData(model));
    QVERIFY(!copy.writePending());
}

void TestRecoveryCopy::onePerDataFile()
{
    const QString a = Recovery::pathFor(recoveryDir(), m_dir->filePath(QStringLiteral("a/PIKO.CSV")));
    const QString b = Recovery::pathFor(recoveryDir(), m_dir->filePath(QStringLiteral("b/PIKO.CSV")));
    QVERIFY(a != b);
    QCOMPARE(Recovery::pathFor(recoveryDir(), m_dir->filePath(QStringLiteral("a/../a/PIKO.CSV"))), a);
    QVERIFY(a.startsWith(recoveryDir() + QLatin1Char('/')));
}

void TestRecoveryCopy::copyLikePikoCsvIsRemovedWithoutAQuestion()
{
    CalendarModel model = january2026();
    model.cellAt(QDate(2026, 1, 5))->flag = -1;
    QVERIFY(!Recovery::differsFromLoaded(copyPath(), model));
    QDir().mkpath(recoveryDir());
    writeFile(copyPath(), writeDayData(model));
    QVERIFY(!Recovery::differsFromLoaded(copyPath(), model));
    QVERIFY(!QFile::exists(copyPath()));
    model.cellAt(QDate(2026, 1, 6))->memo2 = QStringLiteral("x");
    writeFile(copyPath(), writeDayData(model));
    model.cellAt(QDate(2026, 1, 6))->memo2.clear();
    QVERIFY(Recovery::differsFromLoaded(copyPath(), model));
    QVERIFY(QFile::exists(copyPath()));
}

void TestRecoveryCopy::setAsideKeepsTheCopyUnderATimeStamp()
{
    QDir().mkpath(recoveryDir());
    writeFile(copyPath(), "copy");
    const QString first = Recovery::setAside(copyPath(), QDateTime(QDate(2026, 12, 20), QTime(4, 5, 6)));
    QCOMPARE(first, copyPath().chopped(4) + QStringLiteral("-set-aside-20261220-040506.CSV"));
    QVERIFY(!QFile::exists(copyPath()));
    QCOMPARE(readFile(first), QByteArray("copy"));
    // A second one in the same second keeps both.
    writeFile(copyPath(), "again");
    const QString second = Recovery::setAside(copyPath(), QDateTime(QDate(2026, 12, 20), QTime(4, 5, 6)));
    QVERIFY(second != first);
    QCOMPARE(readFile(second), QByteArray("again"));
    QCOMPARE(readFile(first), QByteArray("copy"));
}

void TestRecoveryCopy::startAsksAndYesRestores()
{
    CalendarModel saved = january2026();
    saved.cellAt(QDate(2026, 1, 5))->memo1 = QStringLiteral("保存済み");
    QVERIFY(saveDayData(saved, csvPath()).ok);
    CalendarModel unsaved = saved;
    unsaved.cellAt(QDate(2026, 1, 6))->flag = -1;
    unsaved.month(2).monthMemo = QStringLiteral("三月\r\nのメモ");
    QDir().mkpath(recoveryDir());
    writeFile(copyPath(), writeDayData(unsaved));

    m_messenger.answers = { true };
    auto window = start();
    QCOMPARE(m_messenger.questions,
        QStringList {
            QStringLiteral("前回は正しく終了しなかったため、保存されていない変更があります。復元しますか？") });
    QCOMPARE(m_messenger.beeps, 1);
    QCOMPARE(m_model.cellAt(QDate(2026, 1, 6))->flag, qint16(-1));
    QCOMPARE(m_model.month(2).monthMemo, QStringLiteral("三月\r\nのメモ"));
    QCOMPARE(m_model.cellAt(QDate(2026, 1, 5))->memo1, QStringLiteral("保存済み"));
    // The restored calendar is where undo starts, and it reaches PIKO.CSV at the close.
    QVERIFY(!window->document().history().canUndo());
    QVERIFY(QFile::exists(copyPath()));
    QVERIFY(window->close());
    QCOMPARE(readFile(csvPath()), writeDayData(unsaved));
    QVERIFY(!QFile::exists(copyPath()));
}

void TestRecoveryCopy::startAsksAndNoSetsTheCopyAside()
{
    CalendarModel saved = january2026();
    QVERIFY(saveDayData(saved, csvPath()).ok);
    CalendarModel unsaved = saved;
    unsaved.cellAt(QDate(2026, 1, 6))->flag = -1;
    QDir().mkpath(recoveryDir());
    writeFile(copyPath(), writeDayData(unsaved));

    m_messenger.answers = { false };
    auto window = start();
    QCOMPARE(m_messenger.questions.size(), 1);
    QCOMPARE(m_model.cellAt(QDate(2026, 1, 6))->flag, qint16(0));
    QVERIFY(!QFile::exists(copyPath()));
    const QStringList aside
        = QDir(recoveryDir())
              .entryList({ QFileInfo(copyPath()).completeBaseName() + QStringLiteral("-set-aside-*.CSV") });
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(QDir(recoveryDir()).filePath(aside[0])), writeDayData(unsaved));
    QVERIFY(window->close());
    // The next start asks nothing: the copy set aside is not offered again.
    m_messenger = BoxMessenger();
    auto again = start();
    QVERIFY(m_messenger.questions.isEmpty());
    QVERIFY(again->close());
}

void TestRecoveryCopy::editsReachTheCopyAndANormalCloseRemovesIt()
{
    auto window = start();
    QVERIFY(m_messenger.questions.isEmpty());
    QVERIFY(!QFile::exists(copyPath()));
    window->monthView()->toggleDay(int(m_model.gridStartDate.daysTo(QDate(2026, 1, 5))));
    QTRY_VERIFY(QFile::exists(copyPath()));
    QTRY_COMPARE(readFile(copyPath()), writeDayData(m_model));
    window->undo();
    QTRY_COMPARE(readFile(copyPath()), writeDayData(m_model));
    QCOMPARE(m_model.cellAt(QDate(2026, 1, 5))->flag, qint16(0));
    window->redo();
    QTRY_COMPARE(readFile(copyPath()), writeDayData(m_model));
    // PIKO.CSV itself is written only by the close.
    QVERIFY(!QFile::exists(csvPath()));
    QVERIFY(window->close());
    QVERIFY(!QFile::exists(copyPath()));
    QVERIFY(readFile(csvPath()).contains("1,#2026-01-05#,\"\",\"\",-1\r\n"));
}

void TestRecoveryCopy::monthRecordAloneReachesTheCopy_data()
{
    QTest::addColumn<QString>("pictureFile");
    QTest::addColumn<QString>("monthMemo");
    QTest::newRow("picture only") << QStringLiteral("/pictures/april.jpg") << QString();
    QTest::newRow("memo only") << QString() << QStringLiteral("花見\r\n弁当");
}

void TestRecoveryCopy::monthRecordAloneReachesTheCopy()
{
    QFETCH(QString, pictureFile);
    QFETCH(QString, monthMemo);
    auto window = start();
    QVERIFY(!QFile::exists(copyPath()));
    QVERIFY(setMonthRecord(window->document().history(), m_model, 3, MonthRecord { pictureFile, monthMemo }));
    QTRY_VERIFY(QFile::exists(copyPath()));
    QTRY_COMPARE(readFile(copyPath()), writeDayData(m_model));
    QCOMPARE(m_model.month(3).pictureFile, pictureFile);
    QCOMPARE(m_model.month(3).monthMemo, monthMemo);
    QVERIFY(window->close());
}

void TestRecoveryCopy::failedSaveAtTheCloseKeepsTheCopy()
{
    auto window = start();
    window->monthView()->toggleDay(int(m_model.gridStartDate.daysTo(QDate(2026, 1, 5))));
    // PIKO.CSV cannot be written: a folder stands in its place.
    QVERIFY(QDir().mkpath(csvPath()));
    m_messenger.answers = { true }; // leave without saving
    QVERIFY(window->close());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QCOMPARE(readFile(copyPath()), writeDayData(m_model));
}

void TestRecoveryCopy::copyThatCannotBeWrittenIsToldOnce()
{
    // A file where the recovery folder should be: no copy can be written.
    QFile blocker(recoveryDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto window = start();
    window->monthView()->toggleDay(int(m_model.gridStartDate.daysTo(QDate(2026, 1, 5))));
    QTRY_COMPARE(m_messenger.errors.size(), 1);
    QVERIFY(m_messenger.errors.first().contains(QDir::toNativeSeparators(copyPath())));
    window->monthView()->toggleDay(int(m_model.gridStartDate.daysTo(QDate(2026, 1, 6))));
    QTest::qWait(2 * RecoveryCopy::IntervalMs + 200);
    QCOMPARE(m_messenger.errors.size(), 1);

    // Once the folder can be made again the copy is written, and a later
    // failure is told again.
    QVERIFY(QFile::remove(recoveryDir()));
    window->monthView()->toggleDay(int(m_model.gridStartDate.daysTo(QDate(2026, 1, 7))));
    QTRY_VERIFY(QFile::exists(copyPath()));
    QVERIFY(QDir(recoveryDir()).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window->monthView()->toggleDay(int(m_model.gridStartDate.daysTo(QDate(2026, 1, 8))));
    QTRY_COMPARE(m_messenger.errors.size(), 2);
    m_messenger.answers = { true };
    QVERIFY(window->close());
}

QTEST_MAIN(TestRecoveryCopy)
#include "tst_recoverycopy.moc"
