// SPDX-License-Identifier: MIT
// What a full disk or a failing device does to the files the program writes.
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/settingsstore.h"
#include "tests/smallfilesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

// A calendar whose file is about 9 KB, as in the reported loss.
CalendarModel busyCalendar(const QString &memo)
{
    CalendarModel model;
    model.fixPeriod(QDate(2000, 4, 1));
    for (QDate d(2000, 4, 1); d < QDate(2001, 1, 1); d = d.addDays(1)) {
        DayCell *cell = model.cellAt(d);
        cell->flag = -1;
        cell->memo1 = memo;
        cell->memo2 = QStringLiteral("予定");
    }
    return model;
}

// Takes `accepted` bytes in all, at most `perCall` at a time, then refuses.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(qint64 accepted, qint64 perCall) : m_accepted(accepted), m_perCall(perCall)
    {
        open(QIODevice::WriteOnly);
    }
    QByteArray taken;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = m_accepted - taken.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("device full"));
            return -1;
        }
        const qint64 n = std::min({ size, room, m_perCall });
        taken.append(data, n);
        return n;
    }

private:
    qint64 m_accepted;
    qint64 m_perCall;
};
} // namespace

class TestCheckedSaves : public QObject
{
    Q_OBJECT

private slots:
    void everyWriteToTheDeviceIsChecked_data();
    void everyWriteToTheDeviceIsChecked();
    void fullDiskKeepsTheOldDayDataFile_data();
    void fullDiskKeepsTheOldDayDataFile();
    void fullDiskKeepsTheOldSettings_data();
    void fullDiskKeepsTheOldSettings();
    void settingsSaveReportsAnUnwritableFile();
    void settingsAreNotWrittenWithoutTheirBackup();
};

void TestCheckedSaves::everyWriteToTheDeviceIsChecked_data()
{
    QTest::addColumn<qint64>("accepted");
    QTest::addColumn<qint64>("perCall");
    QTest::addColumn<bool>("ok");
    const qint64 whole = writeDayData(busyCalendar(QStringLiteral("メモ"))).size();
    QTest::newRow("refused at once") << qint64(0) << qint64(1 << 20) << false;
    QTest::newRow("refused midway") << qint64(4096) << qint64(1 << 20) << false;
    QTest::newRow("short writes, then refused") << whole - 1 << qint64(100) << false;
    QTest::newRow("short writes, all taken") << whole << qint64(100) << true;
    QTest::newRow("one write") << whole << qint64(1 << 20) << true;
}

void TestCheckedSaves::everyWriteToTheDeviceIsChecked()
{
    QFETCH(qint64, accepted);
    QFETCH(qint64, perCall);
    QFETCH(bool, ok);
    const CalendarModel model = busyCalendar(QStringLiteral("メモ"));
    FailingDevice device(accepted, perCall);
    const DayDataWriteResult result = writeDayDataTo(model, device);
    QCOMPARE(result.ok, ok);
    if (ok) {
        QCOMPARE(device.taken, writeDayData(model));
    } else {
        QCOMPARE(result.errorString, QStringLiteral("device full"));
    }
}

void TestCheckedSaves::fullDiskKeepsTheOldDayDataFile_data()
{
    QTest::addColumn<qint64>("bytesLeft");
    QTest::newRow("no room") << qint64(0);
    QTest::newRow("one page free") << qint64(4096);
}

void TestCheckedSaves::fullDiskKeepsTheOldDayDataFile()
{
    QFETCH(qint64, bytesLeft);
    SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.filePath(QStringLiteral("PIKO.CSV"));
    QVERIFY(saveDayData(busyCalendar(QStringLiteral("古いメモ")), path).ok);
    const QByteArray old = readFile(path);
    QVERIFY(old.size() > 9000);

    QVERIFY(disk.fillLeaving(bytesLeft));
    const DayDataWriteResult result = saveDayData(busyCalendar(QStringLiteral("新しいメモ")), path);
    QVERIFY(!result.ok);
    QVERIFY(!result.errorString.isEmpty());
    QCOMPARE(readFile(path), old);
    // No half-written temporary file is left behind either.
    QStringList files = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, QStringList({ "PIKO.CSV", "filler" }));

    disk.freeAll();
    QVERIFY(saveDayData(busyCalendar(QStringLiteral("新しいメモ")), path).ok);
    QCOMPARE(readFile(path), writeDayData(busyCalendar(QStringLiteral("新しいメモ"))));
}

void TestCheckedSaves::fullDiskKeepsTheOldSettings_data()
{
    QTest::addColumn<qint64>("bytesLeft");
    QTest::addColumn<bool>("byTheEventLoop");
    // With one page free, QSettings gets its lock file, then its buffered
    // write fails unseen and it empties the file.
    QTest::newRow("no room, explicit sync") << qint64(0) << false;
    QTest::newRow("one page free, explicit sync") << qint64(4096) << false;
    QTest::newRow("one page free, the store's own deferred write") << qint64(4096) << true;
}

void TestCheckedSaves::fullDiskKeepsTheOldSettings()
{
    QFETCH(qint64, bytesLeft);
    QFETCH(bool, byTheEventLoop);
    SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.filePath(QStringLiteral("settings.ini"));
    QByteArray old;
    {
        SettingsStore store(path);
        store.writeFirstRunDefaults(100, 100);
        QVERIFY(store.sync());
        old = readFile(path);
    }
    QVERIFY(old.contains("MonthFont"));

    QVERIFY(disk.fillLeaving(bytesLeft));
    {
        SettingsStore store(path);
        store.save(Keys::MonthFont, QStringLiteral("ＭＳ 明朝"));
        store.save(Keys::Start, QStringLiteral("2027年4月"));
        if (byTheEventLoop) {
            QCoreApplication::processEvents();
            QCOMPARE(readFile(path), old);
        }
        QVERIFY(!store.sync());
        QVERIFY(!store.syncError().isEmpty());
        QCOMPARE(readFile(path), old);
        // Another change and another failed try; no write the event loop
        // still holds may slip past the checks afterwards.
        store.save(Keys::WDFont, QStringLiteral("Arial"));
        if (bytesLeft == 0) {
            QVERIFY(!store.sync());
            QCoreApplication::processEvents();
            QCOMPARE(readFile(path), old);
        }
        // The values stay in the store, and a later sync with room writes them.
        QCOMPARE(store.text(Keys::MonthFont), QStringLiteral("ＭＳ 明朝"));
        disk.freeAll();
        QVERIFY2(store.sync(), qPrintable(store.syncError()));
        QVERIFY(store.syncError().isEmpty());
    }
    SettingsStore again(path);
    QCOMPARE(again.text(Keys::MonthFont), QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(again.text(Keys::Start), QStringLiteral("2027年4月"));
    QCOMPARE(again.text(Keys::WDFont), QStringLiteral("Arial"));
    QCOMPARE(again.text(Keys::DayFont), QStringLiteral("ＭＳ ゴシック"));
    QVERIFY(!QFile::exists(path + QStringLiteral(".kept")));
}

void TestCheckedSaves::settingsSaveReportsAnUnwritableFile()
{
    // A settings folder that is a plain file cannot be written, even by root.
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("plainfile"));
    writeFile(blocked, "x");
    SettingsStore store(blocked + QStringLiteral("/settings.ini"));
    store.save(Keys::MonthFont, QStringLiteral("Arial"));
    QVERIFY(!store.sync());
    QVERIFY(!store.syncError().isEmpty());
    QCOMPARE(store.text(Keys::MonthFont), QStringLiteral("Arial"));
    QCOMPARE(readFile(blocked), QByteArray("x"));
}

void TestCheckedSaves::settingsAreNotWrittenWithoutTheirBackup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QByteArray old;
    {
        SettingsStore store(path);
        store.writeFirstRunDefaults(100, 100);
        QVERIFY(store.sync());
        old = readFile(path);
    }
    // A folder with something in it where the second name of the old file
    // goes: neither a link nor a copy can be made there, even by root.
    QVERIFY(QDir().mkpath(path + QStringLiteral(".kept/inside")));
    SettingsStore store(path);
    store.save(Keys::MonthFont, QStringLiteral("ＭＳ 明朝"));
    QVERIFY(!store.sync());
    QVERIFY2(store.syncError().contains(QStringLiteral("元のファイルを守れない")), qPrintable(store.syncError()));
    QCOMPARE(readFile(path), old);
    // Once the name is free again the save goes through.
    QVERIFY(QDir(path + QStringLiteral(".kept")).removeRecursively());
    QVERIFY2(store.sync(), qPrintable(store.syncError()));
    QVERIFY(readFile(path) != old);
    QVERIFY(!QFile::exists(path + QStringLiteral(".kept")));
}

QTEST_GUILESS_MAIN(TestCheckedSaves)
#include "tst_checkedsaves.moc"
