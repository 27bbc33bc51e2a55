// SPDX-License-Identifier: MIT
// The recovery copy of the day data: written within a second of a change,
// one per data file, set aside under a time stamp, and removed when it holds
// no more than PIKO.CSV.
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/recoverycopy.h"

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
    return model;
}
} // namespace

class TestRecoveryCopy : public QObject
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

private:
    QString recoveryDir() const { return m_dir->filePath(QStringLiteral("recovery")); }
    QString csvPath() const { return m_dir->filePath(QStringLiteral("PIKO.CSV")); }
    QString copyPath() const { return Recovery::pathFor(recoveryDir(), csvPath()); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRecoveryCopy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRecoveryCopy::cleanup()
{
    m_dir.reset();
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

QTEST_GUILESS_MAIN(TestRecoveryCopy)
#include "tst_recoverycopy.moc"
