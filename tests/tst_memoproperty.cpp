// SPDX-License-Identifier: MIT
// Every memo text, however awkward, comes back exactly: through PIKO.CSV,
// and typed into the day memo window and the month picture window.
#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/settingsstore.h"
#include "tests/fakemessenger.h"
#include "ui/monthview/memodialog.h"
#include "ui/options/monthpicturedialog.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A fixed seed, so a failure can be replayed; PIKO_MEMO_SEED tries another.
quint32 seed()
{
    bool ok = false;
    const quint32 fromEnvironment = qEnvironmentVariable("PIKO_MEMO_SEED").toUInt(&ok);
    return ok ? fromEnvironment : 20261220u;
}

// The pieces a memo is made of: the record's own separators, line breaks of
// every kind, blanks at either end, kana of both widths, the bytes CP932 uses
// as trail bytes, characters CP932 cannot hold and the program's escape text
// typed as it is.
const QStringList &pieces()
{
    static const QStringList all = {
        QStringLiteral(","),
        QStringLiteral("\""),
        QStringLiteral("\"\""),
        QStringLiteral("\",\""),
        QStringLiteral("\r"),
        QStringLiteral("\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("\n\r"),
        QString(QChar(u'\0')),
        QStringLiteral(" "),
        QStringLiteral("\t"),
        QStringLiteral("　"),
        QStringLiteral("ｱｲｳｴｵ ｶﾞｷﾞ ﾊﾟ"),
        QStringLiteral("アイウエオ ガギ パ"),
        QStringLiteral("ひらがな"),
        QStringLiteral("表ソ能十予"), // trail byte 0x5C
        QStringLiteral("～－∥￢"),
        QStringLiteral("①Ⅰ㈱"),
        QStringLiteral("😀"),
        QStringLiteral("é€©"),
        QStringLiteral("한국어"),
        QStringLiteral("\u00a0"),
        QStringLiteral("&#x41;"),
        QStringLiteral("&#x1F600;"),
        QStringLiteral("&#"),
        QStringLiteral("&amp;"),
        QStringLiteral("&#x;"),
        QStringLiteral("&"),
        QStringLiteral("#2000-04-01#"),
        QStringLiteral("1,#2000-04-29#,\"x\",\"\",-1"),
        QStringLiteral("abc"),
        QStringLiteral("0"),
        QStringLiteral("\\"),
        QStringLiteral("'"),
        QStringLiteral("\x7f"),
        QStringLiteral("\x1b"),
    };
    return all;
}

QString randomMemo(QRandomGenerator &random, bool lineBreaks = true)
{
    const int count = random.bounded(7); // empty texts too
    QString text;
    for (int i = 0; i < count; ++i) {
        QString piece = pieces()[random.bounded(pieces().size())];
        if (!lineBreaks && (piece.contains(QLatin1Char('\r')) || piece.contains(QLatin1Char('\n'))))
            continue;
        text += piece;
    }
    return text;
}

// The text as C source, so a failing row can be read and typed again.
QString shown(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString failure(quint32 seed, int round, const QString &where, const QString &wanted, const QString &got)
{
    return QStringLiteral("seed %1 (PIKO_MEMO_SEED), round %2, %3: wrote %4, read %5")
        .arg(seed)
        .arg(round)
        .arg(where, shown(wanted), shown(got));
}

CalendarModel calendarFrom(const QDate &start, int weekStart)
{
    CalendarModel model;
    model.setWeekStart(weekStart);
    model.fixPeriod(start);
    return model;
}

// Types as an input method commits, which is how any character reaches a box.
void type(QWidget *box, const QString &text)
{
    box->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}
} // namespace

class TestMemoProperty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomMemosRoundTripThroughTheFile();
    void textsTypedIntoTheMemoWindow();
    void textsTypedIntoTheMonthPictureWindow();

private:
    QTemporaryDir m_dir;
};

void TestMemoProperty::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    qInfo("memo seed %u", seed());
}

void TestMemoProperty::randomMemosRoundTripThroughTheFile()
{
    const quint32 start = seed();
    QRandomGenerator random(start);
    const QString path = m_dir.filePath(QStringLiteral("PIKO.CSV"));
    int texts = 0;
    for (int round = 0; round < 12; ++round) {
        const QDate startMonth(1999 + random.bounded(30), 1 + random.bounded(12), 1);
        const int weekStart = random.bounded(7);
        CalendarModel written = calendarFrom(startMonth, weekStart);
        for (int m = 0; m < CalendarModel::MonthCount; ++m) {
            written.month(m).pictureFile = randomMemo(random);
            written.month(m).monthMemo = randomMemo(random);
            texts += 2;
        }
        for (QDate d = written.period().firstDay; d <= written.period().lastDay; d = d.addDays(1)) {
            DayCell &cell = *written.cellAt(d);
            cell.memo1 = randomMemo(random);
            cell.memo2 = randomMemo(random);
            cell.flag = random.bounded(2) ? -1 : 0;
            texts += 2;
        }
        const DayDataWriteResult saved = saveDayData(written, path);
        QVERIFY2(saved.ok, qPrintable(saved.errorString));

        CalendarModel read = calendarFrom(startMonth, weekStart);
        const DayDataReadResult loaded = loadDayData(read, path);
        QVERIFY(loaded.file == DayDataReadResult::File::Read);
        QVERIFY2(loaded.recordsSkipped == 0,
            qPrintable(QStringLiteral("seed %1, round %2: %3 records skipped")
                           .arg(start)
                           .arg(round)
                           .arg(loaded.recordsSkipped)));
        for (int m = 0; m < CalendarModel::MonthCount; ++m) {
            const MonthRecord &wanted = written.month(m);
            const MonthRecord &got = read.month(m);
            QVERIFY2(got.pictureFile == wanted.pictureFile,
                qPrintable(failure(
                    start, round, QStringLiteral("picture of month %1").arg(m), wanted.pictureFile, got.pictureFile)));
            QVERIFY2(got.monthMemo == wanted.monthMemo,
                qPrintable(
                    failure(start, round, QStringLiteral("memo of month %1").arg(m), wanted.monthMemo, got.monthMemo)));
        }
        for (QDate d = written.period().firstDay; d <= written.period().lastDay; d = d.addDays(1)) {
            const DayCell &wanted = *written.cellAt(d);
            const DayCell &got = *read.cellAt(d);
            const QString day = d.toString(Qt::ISODate);
            QVERIFY2(got.memo1 == wanted.memo1,
                qPrintable(failure(start, round, day + QStringLiteral(" memo 1"), wanted.memo1, got.memo1)));
            QVERIFY2(got.memo2 == wanted.memo2,
                qPrintable(failure(start, round, day + QStringLiteral(" memo 2"), wanted.memo2, got.memo2)));
            QVERIFY2(got.flag == wanted.flag,
                qPrintable(QStringLiteral("seed %1, round %2, %3: flag").arg(start).arg(round).arg(day)));
        }
        // Read back and written again, the file is the same to the byte.
        QCOMPARE(writeDayData(read), writeDayData(written));
    }
    QVERIFY(texts > 8000);
}

void TestMemoProperty::textsTypedIntoTheMemoWindow()
{
    const quint32 start = seed() + 1;
    QRandomGenerator random(start);
    const QString path = m_dir.filePath(QStringLiteral("memo.CSV"));
    CalendarModel model = calendarFrom(QDate(2027, 1, 1), 0);
    CalendarHistory history(model);
    const ApplyEdit apply = [&history](const CalendarEdit &edit) { return history.apply(edit); };
    QList<QPair<QString, QString>> typed;
    // Days of the period only: the leading days of the first grid are not saved.
    const int first = static_cast<int>(model.dayIndex(model.period().firstDay));
    for (int cell = first; cell < first + 200; ++cell) {
        // The month view's current day: cell % 42 of the grid starting cell / 42 * 42 days in.
        const QDate day = model.firstCellDate().addDays(cell / 42 * 42).addDays(cell % 42);
        typed.append(QPair<QString, QString>());
        MemoDialog dialog(model, day, nullptr, apply, nullptr);
        auto *line1 = dialog.findChild<QLineEdit *>(QStringLiteral("Text1(0)"));
        auto *line2 = dialog.findChild<QLineEdit *>(QStringLiteral("Text1(1)"));
        line1->clear();
        line2->clear();
        // A line box holds no line break: the texts are one line each.
        type(line1, randomMemo(random, false));
        type(line2, randomMemo(random, false));
        typed.last() = { line1->text(), line2->text() };
        dialog.findChild<QPushButton *>(QStringLiteral("Command1(0)"))->click();
        QCOMPARE(model.cell(cell).memo1, typed.last().first);
        QCOMPARE(model.cell(cell).memo2, typed.last().second);
    }
    QVERIFY(saveDayData(model, path).ok);
    CalendarModel read = calendarFrom(QDate(2027, 1, 1), 0);
    loadDayData(read, path);
    for (int i = 0; i < typed.size(); ++i) {
        const DayCell &cell = read.cell(first + i);
        QVERIFY2(cell.memo1 == typed[i].first,
            qPrintable(failure(start, i, QStringLiteral("memo 1"), typed[i].first, cell.memo1)));
        QVERIFY2(cell.memo2 == typed[i].second,
            qPrintable(failure(start, i, QStringLiteral("memo 2"), typed[i].second, cell.memo2)));
    }
}

void TestMemoProperty::textsTypedIntoTheMonthPictureWindow()
{
    const quint32 start = seed() + 2;
    QRandomGenerator random(start);
    FakeMessenger messenger;
    const QString path = m_dir.filePath(QStringLiteral("month.CSV"));
    for (int round = 0; round < 10; ++round) {
        CalendarModel model = calendarFrom(QDate(2027, 4, 1), 0);
        for (int m = 0; m < CalendarModel::MonthCount; ++m) {
            MonthPictureDialog dialog(model.month(m), model.tabMonth(m + 1), messenger, {});
            auto *memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
            type(memo, randomMemo(random));
            // Enter in the memo box starts a new line as well.
            if (random.bounded(2))
                QTest::keyClick(memo, Qt::Key_Return);
            type(memo, randomMemo(random));
            // The path is typed without line breaks, as a line box holds none.
            type(dialog.findChild<QLineEdit *>(QStringLiteral("Text2")), randomMemo(random, false));
            dialog.store();
            QCOMPARE(model.month(m).monthMemo, memo->toPlainText());
        }
        QVERIFY(saveDayData(model, path).ok);
        CalendarModel read = calendarFrom(QDate(2027, 4, 1), 0);
        loadDayData(read, path);
        for (int m = 0; m < CalendarModel::MonthCount; ++m) {
            QVERIFY2(read.month(m).monthMemo == model.month(m).monthMemo,
                qPrintable(failure(start, round, QStringLiteral("memo of month %1").arg(m), model.month(m).monthMemo,
                    read.month(m).monthMemo)));
            QVERIFY2(read.month(m).pictureFile == model.month(m).pictureFile,
                qPrintable(failure(start, round, QStringLiteral("picture of month %1").arg(m),
                    model.month(m).pictureFile, read.month(m).pictureFile)));
        }
    }
}

QTEST_MAIN(TestMemoProperty)
#include "tst_memoproperty.moc"
