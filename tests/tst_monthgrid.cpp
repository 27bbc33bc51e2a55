// SPDX-License-Identifier: MIT
#include "koyomi/koyomi.h"
#include "print/koyomicell.h"
#include "print/monthgrid.h"
#include "print/monthgridsettings.h"
#include "tests/koyomichecks.h"
#include "tests/printfixture.h"
#include "tests/recordingsurface.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

#include <numbers>

using Kind = RecordingSurface::Kind;

namespace {
// The grid's rectangle in these tests: columns 1000 wide.
constexpr double Left = 1000;
constexpr double Top = 2000;
constexpr double Right = 8000;
constexpr double Bottom = 14000;
constexpr double ColW = 1000;
// Title 18 pt (360 high), weekday header 10 pt (200 high).
constexpr double GridTop = Top + 360 + 360 + 200 + 2 * 200;
constexpr double RowH = 0.9 * (Bottom - GridTop) / 6;
constexpr double MemoY = GridTop + 0.9 * (Bottom - GridTop);

const QColor lightGrey(192, 192, 192);

#define QCOMPARE_NEAR(actual, expected)                                                                                \
    QVERIFY2(std::abs(double(actual) - double(expected)) < 0.001,                                                      \
        qPrintable(QStringLiteral("%1 is not %2").arg(double(actual), 0, 'f', 4).arg(double(expected), 0, 'f', 4)))

bool draw(PrintFixture &f, RecordingSurface &surface, const QDate &month, int yearLayout = 1, double scale = 1,
    double bottom = Bottom)
{
    const MonthGridSettings settings = MonthGridSettings::read(f.settings);
    const MonthGridContext context { f.model, *f.holidays, settings, f.messenger };
    return drawMonthGrid(surface, context, Left, Top, Right, bottom, month, yearLayout, scale);
}

// A grid with the old calendar, columns 1400 wide.
constexpr double KoyomiRight = Left + 7 * 1400;

bool drawWithKoyomi(PrintFixture &f, RecordingSurface &surface, const QDate &month, const KoyomiCalendar *koyomi,
    double bottom = Bottom)
{
    const MonthGridSettings settings = MonthGridSettings::read(f.settings);
    const MonthGridContext context { f.model, *f.holidays, settings, f.messenger, koyomi };
    return drawMonthGrid(surface, context, Left, Top, KoyomiRight, bottom, month, 1, 1);
}

// A recording surface that tells the longest text it measured or wrote.
class MeasuringSurface : public RecordingSurface
{
public:
    qsizetype longest = 0;
    double textWidth(const QString &text) override
    {
        longest = std::max(longest, text.size());
        return RecordingSurface::textWidth(text);
    }
    void print(const QString &text) override
    {
        longest = std::max(longest, text.size());
        RecordingSurface::print(text);
    }
};

// The memo font's texts, in drawing order.
QList<RecordingSurface::Operation> memoTexts(const RecordingSurface &surface)
{
    QList<RecordingSurface::Operation> texts;
    for (const auto &op : surface.of(Kind::Text))
        if (op.fontName == u"ＭＳ Ｐ明朝")
            texts << op;
    return texts;
}

QStringList described(const RecordingSurface &surface)
{
    QStringList lines;
    for (const auto &op : surface.operations)
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(int(op.kind))
                     .arg(op.text)
                     .arg(op.x)
                     .arg(op.y)
                     .arg(op.fontName)
                     .arg(op.fontSize)
                     .arg(op.colour.name());
    return lines;
}

// The day numbers in drawing order, with the font of the day numbers.
QList<RecordingSurface::Operation> dayNumbers(const RecordingSurface &surface)
{
    QList<RecordingSurface::Operation> numbers;
    for (const auto &op : surface.of(Kind::Text))
        if (op.fontName == QStringLiteral("ＭＳ ゴシック"))
            numbers << op;
    return numbers;
}
} // namespace

class TestMonthGrid : public QObject
{
    Q_OBJECT

private slots:
    void centredLeftIsTheMiddle()
    {
        QCOMPARE(centredLeft(1000, 3000, 500), 1750.0);
        QCOMPARE(centredLeft(0, 100, 200), -50.0);
    }

    void title_data()
    {
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<int>("yearLayout");
        QTest::addColumn<QString>("title");
        QTest::newRow("English, year before") << false << 1 << QStringLiteral("2027 April");
        QTest::newRow("English, year after") << false << 2 << QStringLiteral("April 2027");
        QTest::newRow("English, no year") << false << 0 << QStringLiteral("April");
        QTest::newRow("English, year on the page") << false << 3 << QStringLiteral("April");
        QTest::newRow("Japanese, year before") << true << 1 << QStringLiteral("2027 4月");
        QTest::newRow("Japanese, year after") << true << 2 << QStringLiteral("4月 2027");
        QTest::newRow("Japanese, no year") << true << 0 << QStringLiteral("4月");
    }
    void title()
    {
        QFETCH(bool, japanese);
        QFETCH(int, yearLayout);
        QFETCH(QString, title);
        PrintFixture f;
        f.settings.saveBoolean(Keys::MonthBlng, japanese);
        f.settings.save(Keys::MonthFont, QStringLiteral("Arial"));
        f.settings.saveBoolean(Keys::MonthFontIc, true);
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 4, 1), yearLayout));

        const auto written = surface.texts(title);
        QCOMPARE(written.size(), 1);
        // Centred by the Mincho face's measures, one title line below the top.
        const double width = RecordingSurface::widthOf(title, 18);
        QCOMPARE(written[0].x, centredLeft(Left, Right, width));
        QCOMPARE(written[0].y, Top + 360);
        QCOMPARE(written[0].fontName, QStringLiteral("Arial"));
        QCOMPARE(written[0].fontSize, 18.0);
        QVERIFY(written[0].bold);
        QVERIFY(written[0].italic);
        QCOMPARE(written[0].colour, QColor(Qt::black));
        // The space before it, in the face that measured it.
        const auto &first = surface.operations.first();
        QCOMPARE(first.text, QStringLiteral(" "));
        QCOMPARE(first.fontName, QStringLiteral("ＭＳ 明朝"));
        QCOMPARE(first.x, written[0].x);
    }

    void weekdayHeader_data()
    {
        QTest::addColumn<int>("weekStart");
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Sunday first, English")
            << 0 << false << QStringList { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
        QTest::newRow("Monday first, Japanese")
            << 1 << true << QStringList { "月", "火", "水", "木", "金", "土", "日" };
        QTest::newRow("stored 9 counts as Sunday")
            << 9 << false << QStringList { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    }
    void weekdayHeader()
    {
        QFETCH(int, weekStart);
        QFETCH(bool, japanese);
        QFETCH(QStringList, names);
        PrintFixture f;
        f.settings.saveWholeNumber(Keys::WeekStart, weekStart);
        f.settings.saveBoolean(Keys::WDBlng, japanese);
        f.settings.saveColour(Keys::DayColor, 0x00AA00);
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 4, 1)));
        for (int c = 0; c < 7; ++c) {
            const auto written = surface.texts(names[c]);
            QVERIFY2(!written.isEmpty(), qPrintable(names[c]));
            const auto &op = written.first();
            QCOMPARE(
                op.x, centredLeft(Left + c * ColW, Left + (c + 1) * ColW, RecordingSurface::widthOf(names[c], 10)));
            // One weekday line left blank under the title.
            QCOMPARE(op.y, Top + 360 + 360 + 200);
            QCOMPARE(op.fontSize, 10.0);
            if (names[c] == u"Sun" || names[c] == u"日")
                QCOMPARE(op.colour, QColor(255, 0, 0));
            else if (names[c] == u"Sat" || names[c] == u"土")
                QCOMPARE(op.colour, QColor(0, 0, 255));
            else
                QCOMPARE(op.colour, QColor(0, 0xAA, 0));
        }
    }

    void cellOrigins()
    {
        PrintFixture f;
        RecordingSurface surface;
        // January 2027 begins on a Friday: the grid starts on Sunday 27 December.
        QVERIFY(draw(f, surface, QDate(2027, 1, 1)));
        const auto numbers = dayNumbers(surface);
        QCOMPARE(numbers.size(), 42);
        const QDate first(2026, 12, 27);
        for (int i = 0; i < 42; ++i) {
            const QDate date = first.addDays(i);
            const QString text = QString::number(date.day());
            QCOMPARE(numbers[i].text, text);
            const double cellLeft = Left + (i % 7) * ColW;
            QCOMPARE(numbers[i].x, centredLeft(cellLeft, cellLeft + ColW, RecordingSurface::widthOf(text, 18)));
            QCOMPARE(numbers[i].y, GridTop + (i / 7) * RowH);
            if (date.month() != 1)
                QCOMPARE(numbers[i].colour, lightGrey);
        }
        // Sunday red, Saturday blue, a weekday in the weekday colour (window text).
        QCOMPARE(numbers[7].colour, QColor(255, 0, 0));
        QCOMPARE(numbers[13].colour, QColor(0, 0, 255));
        QCOMPARE(numbers[8].colour, QGuiApplication::palette().color(QPalette::WindowText));
    }

    void weekStartsOnMonday()
    {
        // August 2027 begins on a Sunday: with Monday first the grid starts six days before.
        PrintFixture f;
        f.setWeekStart(1);
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 8, 1)));
        const auto numbers = dayNumbers(surface);
        QCOMPARE(numbers.size(), 42);
        QCOMPARE(numbers.first().text, QStringLiteral("26"));
        QCOMPARE(numbers[6].text, QStringLiteral("1"));
        QCOMPARE(numbers[6].x, centredLeft(Left + 6 * ColW, Left + 7 * ColW, RecordingSurface::widthOf("1", 18)));
    }

    void neighbouringDays_data()
    {
        QTest::addColumn<QString>("noCurrent");
        QTest::addColumn<int>("numbers");
        QTest::newRow("missing: in grey") << QString() << 42;
        QTest::newRow("1: in grey") << QStringLiteral("1") << 42;
        QTest::newRow("0: left out") << QStringLiteral("0") << 31;
        QTest::newRow("-1: left out") << QStringLiteral("-1") << 31;
    }
    void neighbouringDays()
    {
        QFETCH(QString, noCurrent);
        QFETCH(int, numbers);
        PrintFixture f;
        if (!noCurrent.isEmpty())
            f.settings.save(Keys::NoCurrent, noCurrent);
        // A memo and a holiday mark on a day of the month before.
        f.cell(QDate(2026, 12, 31)) = DayCell { -1, QStringLiteral("大晦日"), QString() };
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 1, 1)));
        QCOMPARE(dayNumbers(surface).size(), numbers);
        // Its memo still shows, in grey; it never gets a circle.
        const auto memo = surface.texts(QStringLiteral("大晦日"));
        QCOMPARE(memo.size(), 1);
        QCOMPARE(memo[0].colour, lightGrey);
        QCOMPARE(surface.count(Kind::Circle), 0);
    }

    void memoLines()
    {
        PrintFixture f;
        f.cell(QDate(2027, 1, 13)) = DayCell { 0, QStringLiteral("会議"), QStringLiteral("歯医者さん") };
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 1, 1)));
        // 13 January is cell 17: row 2, column 3. Memo font 7 pt, 140 high.
        const double cellLeft = Left + 3 * ColW;
        const double cellBottom = GridTop + 3 * RowH;
        const auto one = surface.texts(QStringLiteral("会議"));
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].x, centredLeft(cellLeft, cellLeft + ColW, RecordingSurface::widthOf("会議", 7)));
        QCOMPARE(one[0].y, cellBottom - 2 * 140);
        QCOMPARE(one[0].fontName, QStringLiteral("ＭＳ Ｐ明朝"));
        QCOMPARE(one[0].colour, QColor(Qt::black));
        const auto two = surface.texts(QStringLiteral("歯医者さん"));
        QCOMPARE(two.size(), 1);
        QCOMPARE(two[0].y, cellBottom - 140);

        // Switched off, neither is written.
        f.settings.saveBoolean(Keys::Memo1Flag, false);
        f.settings.saveBoolean(Keys::Memo2Flag, false);
        RecordingSurface off;
        QVERIFY(draw(f, off, QDate(2027, 1, 1)));
        QVERIFY(off.texts(QStringLiteral("会議")).isEmpty());
        QVERIFY(off.texts(QStringLiteral("歯医者さん")).isEmpty());
    }

    void circles_data()
    {
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<double>("centreY");
        QTest::addColumn<double>("radius");
        // Day numbers 18 pt: "30" is 360 wide and high, so R0 is 180.
        QTest::newRow("fitted to the number") << true << GridTop + 2 * RowH + 180 / 2.0 * 1.5 << 180 * 1.1;
        QTest::newRow("fitted to the cell")
            << false << GridTop + 2 * RowH + RowH / 2 - 0.1 * RowH << 0.8 * std::min(ColW / 2, RowH / 2);
    }
    void circles()
    {
        QFETCH(bool, fitted);
        QFETCH(double, centreY);
        QFETCH(double, radius);
        PrintFixture f;
        f.settings.saveBoolean(Keys::MaruFit, fitted);
        f.cell(QDate(2027, 1, 13)).flag = -1;
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 1, 1)));
        const auto arcs = surface.of(Kind::Circle);
        QCOMPARE(arcs.size(), 2);
        for (const auto &arc : arcs) {
            QCOMPARE(arc.x, Left + 3 * ColW + ColW / 2);
            QCOMPARE(arc.y, centreY);
            QCOMPARE(arc.radius, radius);
            QCOMPARE(arc.colour, QColor(255, 0, 0));
        }
        QCOMPARE(arcs[0].startAngle, 0.2);
        QCOMPARE(arcs[0].endAngle, 2 * std::numbers::pi);
        QCOMPARE(arcs[1].startAngle, 0.0);
        QCOMPARE(arcs[1].endAngle, std::numbers::pi);
        // Drawn over the day's number and memo lines.
        int numberIndex = -1;
        int circleIndex = -1;
        for (int i = 0; i < surface.operations.size(); ++i) {
            const auto &op = surface.operations[i];
            if (op.kind == Kind::Text && op.text == u"13" && numberIndex < 0)
                numberIndex = i;
            if (op.kind == Kind::Circle && circleIndex < 0)
                circleIndex = i;
        }
        QVERIFY(numberIndex >= 0 && numberIndex < circleIndex);

        // No circles when the marks are off.
        f.settings.saveBoolean(Keys::Holiday2, false);
        RecordingSurface off;
        QVERIFY(draw(f, off, QDate(2027, 1, 1)));
        QCOMPARE(off.count(Kind::Circle), 0);
    }

    void gridLines_data()
    {
        QTest::addColumn<int>("lineH");
        QTest::addColumn<int>("lineV");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("horizontal") << 1 << 0;
        QTest::newRow("vertical") << 0 << 1;
        QTest::newRow("both") << 1 << 1;
    }
    void gridLines()
    {
        QFETCH(int, lineH);
        QFETCH(int, lineV);
        PrintFixture f;
        f.settings.saveWholeNumber(Keys::LineH, lineH);
        f.settings.saveWholeNumber(Keys::LineV, lineV);
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 1, 1)));
        QList<RecordingSurface::Operation> horizontal;
        QList<RecordingSurface::Operation> vertical;
        for (const auto &op : surface.of(Kind::Line))
            (op.y == op.y2 ? horizontal : vertical) << op;
        QCOMPARE(horizontal.size(), lineH ? 7 : 0);
        QCOMPARE(vertical.size(), lineV ? 8 : 0);
        for (int j = 0; j < horizontal.size(); ++j) {
            QCOMPARE(horizontal[j].x, Left);
            QCOMPARE(horizontal[j].x2, Right);
            QCOMPARE(horizontal[j].y, GridTop + j * RowH);
            QCOMPARE(horizontal[j].colour, QColor(Qt::black));
        }
        for (int j = 0; j < vertical.size(); ++j) {
            QCOMPARE(vertical[j].x, Left + j * ColW);
            QCOMPARE(vertical[j].y, GridTop);
            QCOMPARE(vertical[j].y2, GridTop + 6 * RowH);
        }
    }

    void monthMemo_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("written");
        // Memo font 7 pt: 70 twips a character, the grid 7000 wide, so 99 fit and 100 do not.
        QTest::newRow("fits") << QStringLiteral("家族旅行") << QStringList { "家族旅行" };
        QTest::newRow("empty") << QString() << QStringList {};
        QTest::newRow("cut to the grid") << QString(150, u'あ') << QStringList { QString(99, u'あ') };
        QTest::newRow("exactly the width is too wide") << QString(100, u'x') << QStringList { QString(99, u'x') };
        QTest::newRow("each line cut alike") << (QString(120, u'a') + "\r\n" + "short\r\n" + QString(101, u'b'))
                                             << QStringList { QString(99, u'a'), "short", QString(99, u'b') };
        QTest::newRow("100000 characters on one line") << QString(100000, u'あ') << QStringList { QString(99, u'あ') };
        QTest::newRow("a million characters on one line")
            << QString(1'000'000, u'あ') << QStringList { QString(99, u'あ') };
        // Lines more than a paper's height (16838) below the memo's top are not on the page.
        QStringList many;
        for (int i = 0; i < 100'000; ++i)
            many << QStringLiteral("行%1").arg(i);
        QTest::newRow("100000 lines: those within a paper's height")
            << many.join(QStringLiteral("\r\n")) << many.mid(0, 16838 / 140 + 1);
        QTest::newRow("a character outside the basic plane is not split")
            << (QString(98, u'x') + QStringLiteral("𠮷𠮷")) << QStringList { QString(98, u'x') };
    }
    void monthMemo()
    {
        QFETCH(QString, memo);
        QFETCH(QStringList, written);
        PrintFixture f;
        f.model.month(0).monthMemo = memo;
        MeasuringSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 1, 1)));
        // No day has a memo here: the memo font writes only the month memo.
        QList<RecordingSurface::Operation> memoOps;
        for (const auto &op : surface.of(Kind::Text))
            if (op.fontName == u"ＭＳ Ｐ明朝")
                memoOps << op;
        QCOMPARE(memoOps.size(), written.size());
        for (int i = 0; i < written.size(); ++i) {
            QCOMPARE(memoOps[i].text, written[i]);
            QCOMPARE(memoOps[i].x, Left);
            QCOMPARE(memoOps[i].y, MemoY + i * 140);
            QCOMPARE(memoOps[i].colour, QColor(Qt::black));
        }
        // A long memo is measured about as far as it can show.
        QVERIFY2(surface.longest <= 4096, qPrintable(QString::number(surface.longest)));
    }

    void hugeDayMemo_data()
    {
        QTest::addColumn<int>("memoLine");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("lineLength");
        QTest::newRow("memo line 1, one line of a million characters") << 1 << 1 << 1'000'000;
        QTest::newRow("memo line 2, one line of a million characters") << 2 << 1 << 1'000'000;
        QTest::newRow("memo line 2, 100000 lines") << 2 << 100'000 << 10;
        QTest::newRow("memo line 1, 100000 lines, all above the paper") << 1 << 100'000 << 10;
        QTest::newRow("memo line 1, 30 lines of 40, all shown") << 1 << 30 << 40;
        QTest::newRow("memo line 2, 1025 characters") << 2 << 1 << 1025;
    }
    // A memo of megabytes is measured and drawn only as far as it lies on
    // the paper, each piece where the whole memo puts it.
    void hugeDayMemo()
    {
        QFETCH(int, memoLine);
        QFETCH(int, lineCount);
        QFETCH(int, lineLength);
        QStringList lines;
        for (int j = 0; j < lineCount; ++j) {
            QString line(lineLength, Qt::Uninitialized);
            for (int i = 0; i < lineLength; ++i)
                line[i] = QChar(char16_t(u'A' + (i + j) % 26));
            lines << line;
        }
        PrintFixture f;
        DayCell &day = f.cell(QDate(2027, 1, 13));
        (memoLine == 1 ? day.memo1 : day.memo2) = lines.join(u'\n');
        MeasuringSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 1, 1)));

        // 13 January is cell 17: row 2, column 3. Memo font 7 pt: 70 a character, 140 a line.
        const double cellLeft = Left + 3 * ColW;
        const double cellBottom = GridTop + 3 * RowH;
        const double top = cellBottom - (memoLine == 1 ? 2 : 1) * lineCount * 140.0;
        const double left = centredLeft(cellLeft, cellLeft + ColW, lineLength * 70.0);
        const double paperWidth = surface.width();
        const double paperHeight = surface.height();
        int expectedLines = 0;
        for (int j = 0; j < lineCount; ++j) {
            const double y = top + j * 140.0;
            expectedLines += y + 140 >= cellBottom - paperHeight && y <= cellBottom + paperHeight ? 1 : 0;
        }
        const QList<RecordingSurface::Operation> texts = memoTexts(surface);
        QCOMPARE(texts.size(), expectedLines);
        for (const auto &op : texts) {
            const int j = int(std::lround((op.y - top) / 140));
            QVERIFY(j >= 0 && j < lineCount);
            QCOMPARE_NEAR(op.y, top + j * 140.0);
            // Where the whole line puts the characters written.
            const qsizetype at = std::lround((op.x - left) / 70);
            QCOMPARE_NEAR(op.x, left + at * 70.0);
            QCOMPARE(lines[j].mid(at, op.text.size()), op.text);
            // Nothing of the line that the paper can show is left out.
            if (op.text.size() < lineLength) {
                QVERIFY(op.x <= 0);
                QVERIFY(op.x + op.text.size() * 70.0 >= paperWidth);
            }
        }
        QVERIFY2(surface.longest <= 4096, qPrintable(QString::number(surface.longest)));
    }

    void monthMemoBox_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("printed");
        QTest::newRow("first run") << QStringLiteral("True") << true;
        QTest::newRow("ticked") << QStringLiteral("1") << true;
        QTest::newRow("cleared") << QStringLiteral("0") << false;
        QTest::newRow("False") << QStringLiteral("False") << false;
    }
    void monthMemoBox()
    {
        QFETCH(QString, stored);
        QFETCH(bool, printed);
        PrintFixture f;
        f.settings.save(Keys::MonthMemo, stored);
        f.model.month(0).monthMemo = QStringLiteral("家族旅行");
        f.cell(QDate(2027, 1, 13)).memo1 = QStringLiteral("会議");
        for (const bool printer : { true, false }) {
            RecordingSurface surface(printer);
            QVERIFY(draw(f, surface, QDate(2027, 1, 1), 1, printer ? 1 : 0.25));
            QCOMPARE(surface.texts(QStringLiteral("家族旅行")).size(), printed ? 1 : 0);
            // The day memos do not depend on it.
            QCOMPARE(surface.texts(QStringLiteral("会議")).size(), 1);
        }
        QCOMPARE(f.model.month(0).monthMemo, QStringLiteral("家族旅行"));
    }

    void shrinksToFit_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("memo1Shown");
        QTest::addColumn<bool>("memo2Shown");
        QTest::addColumn<int>("memoLines");
        // As set, the header takes 360 + 360 + 3 × 200 and a row 360 for the
        // number and 140 for each memo line in use; the rows take 0.9 of the rest.
        QTest::newRow("numbers only") << 2000.0 << false << false << 0;
        QTest::newRow("memo line 2 in use") << 2000.0 << false << true << 1;
        QTest::newRow("memo line 1 stands two lines up") << 2000.0 << true << false << 2;
        QTest::newRow("both memo lines") << 2000.0 << true << true << 2;
        QTest::newRow("just above the smallest") << 830.0 << false << false << 0;
    }
    void shrinksToFit()
    {
        QFETCH(double, height);
        QFETCH(bool, memo1Shown);
        QFETCH(bool, memo2Shown);
        QFETCH(int, memoLines);
        PrintFixture f;
        f.settings.saveBoolean(Keys::Memo1Flag, memo1Shown);
        f.settings.saveBoolean(Keys::Memo2Flag, memo2Shown);
        // Memo texts on a day of this month and of the month before; a line switched off is not counted.
        f.cell(QDate(2027, 1, 13)) = DayCell { 0, QStringLiteral("会議"), QString() };
        f.cell(QDate(2026, 12, 28)) = DayCell { 0, QString(), QStringLiteral("歯医者") };
        f.model.month(0).monthMemo = QStringLiteral("メモ");
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 1, 1), 1, 1, Top + height));
        QVERIFY(f.messenger.errors.isEmpty());

        // One factor for every font, the largest that fits.
        const double factor = height / (1320 + 6 * (360 + memoLines * 140) / 0.9);
        QVERIFY(factor < 1);
        QCOMPARE_NEAR(surface.fontSizeOf(QStringLiteral("2027 January")), 18 * factor);
        QCOMPARE_NEAR(surface.fontSizeOf(QStringLiteral("Sun")), 10 * factor);
        QCOMPARE_NEAR(surface.fontSizeOf(QStringLiteral("メモ")), 7 * factor);
        const auto numbers = dayNumbers(surface);
        QCOMPARE(numbers.size(), 42);
        QCOMPARE_NEAR(numbers[0].fontSize, 18 * factor);
        // The rows just hold the number and the memo lines in use.
        const double rowH = numbers[7].y - numbers[0].y;
        QCOMPARE_NEAR(rowH, 20 * (18 + memoLines * 7) * factor);
        if (memo1Shown) {
            const auto memo = surface.texts(QStringLiteral("会議"));
            QCOMPARE(memo.size(), 1);
            QCOMPARE_NEAR(memo[0].fontSize, 7 * factor);
            // 13 January is in row 2: its memo starts where its number ends.
            QCOMPARE_NEAR(memo[0].y, numbers[17].y + 20 * 18 * factor);
        }
    }

    void fittingGridKeepsItsFonts()
    {
        PrintFixture f;
        f.cell(QDate(2027, 1, 13)) = DayCell { 0, QStringLiteral("会議"), QStringLiteral("歯医者") };
        // Header 1320, rows 6 × (360 + 280) / 0.9: exactly enough.
        const double height = 1320 + 6 * 640 / 0.9;
        RecordingSurface surface;
        QVERIFY(draw(f, surface, QDate(2027, 1, 1), 1, 1, Top + height));
        QCOMPARE(surface.fontSizeOf(QStringLiteral("2027 January")), 18.0);
        QCOMPARE(surface.fontSizeOf(QStringLiteral("会議")), 7.0);
        QCOMPARE(dayNumbers(surface).value(0).fontSize, 18.0);
    }

    void previewShrinksLikePaper()
    {
        PrintFixture f;
        f.cell(QDate(2027, 1, 13)) = DayCell { 0, QStringLiteral("会議"), QString() };
        const MonthGridSettings settings = MonthGridSettings::read(f.settings);
        const MonthGridContext context { f.model, *f.holidays, settings, f.messenger };
        RecordingSurface paper;
        QVERIFY(drawMonthGrid(paper, context, Left, Top, Right, Top + 2000, QDate(2027, 1, 1), 1, 1));
        RecordingSurface preview(false);
        QVERIFY(drawMonthGrid(
            preview, context, Left / 4, Top / 4, Right / 4, (Top + 2000) / 4, QDate(2027, 1, 1), 1, 0.25));
        const auto onPaper = paper.of(Kind::Text);
        const auto onPreview = preview.of(Kind::Text);
        QCOMPARE(onPreview.size(), onPaper.size());
        QVERIFY(dayNumbers(paper).value(0).fontSize < 18);
        for (qsizetype i = 0; i < onPaper.size(); ++i) {
            QCOMPARE(onPreview[i].text, onPaper[i].text);
            QCOMPARE_NEAR(onPreview[i].fontSize, onPaper[i].fontSize / 4);
            QCOMPARE_NEAR(onPreview[i].x, onPaper[i].x / 4);
            QCOMPARE_NEAR(onPreview[i].y, onPaper[i].y / 4);
        }
    }

    void tooLittleRoom_data()
    {
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("size");
        // At the smallest factor, day numbers of 4 pt (4/18 of every font), the
        // header takes 1320 × 4/18 and the rows would need 2400 × 4/18; the
        // message gives the row height at that factor.
        constexpr double header = 1320 * 4 / 18.0;
        QTest::newRow("too little even at 4 pt") << Top + 800 << 0.9 * (800 - header) / 6;
        QTest::newRow("nothing") << Top << 0.9 * -header / 6;
        QTest::newRow("negative") << Top - 1000 << 0.9 * (-1000 - header) / 6;
    }
    void tooLittleRoom()
    {
        QFETCH(double, bottom);
        QFETCH(double, size);
        PrintFixture f;
        f.cell(QDate(2027, 1, 13)).flag = -1;
        RecordingSurface surface;
        QVERIFY(!draw(f, surface, QDate(2027, 1, 1), 1, 1, bottom));
        QCOMPARE(f.messenger.errors.size(), 1);
        QVERIFY2(
            f.messenger.errors[0].startsWith(QStringLiteral("この設定では日付欄が作成できません。(日付欄の大きさ：")),
            qPrintable(f.messenger.errors[0]));
        QCOMPARE_NEAR(f.messenger.errors[0].section(u'：', 1).chopped(1).toDouble(), size);
        QVERIFY(f.messenger.errors[0].endsWith(u')'));
        // Title and header stay, at the smallest size; nothing of the grid is drawn.
        QCOMPARE_NEAR(surface.fontSizeOf(QStringLiteral("2027 January")), 4);
        QCOMPARE(surface.texts(QStringLiteral("Sat")).size(), 1);
        QVERIFY(dayNumbers(surface).isEmpty());
        QCOMPARE(surface.count(Kind::Circle), 0);
    }

    void previewScalesEveryFont()
    {
        PrintFixture f;
        f.cell(QDate(2027, 1, 13)) = DayCell { 0, QStringLiteral("会議"), QString() };
        f.model.month(0).monthMemo = QStringLiteral("メモ");
        RecordingSurface surface(false);
        QVERIFY(draw(f, surface, QDate(2027, 1, 1), 1, 0.25));
        QCOMPARE(surface.fontSizeOf(QStringLiteral("2027 January")), 4.5);
        QCOMPARE(surface.fontSizeOf(QStringLiteral("Sun")), 2.5);
        QCOMPARE(surface.fontSizeOf(QStringLiteral("13")), 4.5);
        QCOMPARE(surface.fontSizeOf(QStringLiteral("会議")), 1.75);
        QCOMPARE(surface.fontSizeOf(QStringLiteral("メモ")), 1.75);
    }

    void koyomiOffChangesNothing()
    {
        PrintFixture f(QDate(2033, 12, 1));
        f.cell(QDate(2033, 12, 21)) = DayCell { -1, QStringLiteral("会議"), QStringLiteral("二行目") };
        const KoyomiCalendar koyomi;
        RecordingSurface plain;
        QVERIFY(drawWithKoyomi(f, plain, QDate(2033, 12, 1), nullptr));
        // The settings off, the calendar at hand: the same page.
        RecordingSurface off;
        QVERIFY(drawWithKoyomi(f, off, QDate(2033, 12, 1), &koyomi));
        QCOMPARE(described(off), described(plain));
        // Damaged keys count as off.
        f.settings.save(Keys::Rokuyo, QStringLiteral("ja"));
        f.settings.save(Keys::Sekki, QString());
        f.settings.save(Keys::Zassetsu, QStringLiteral("?"));
        f.settings.save(Keys::Moon, QStringLiteral("no"));
        RecordingSurface damaged;
        QVERIFY(drawWithKoyomi(f, damaged, QDate(2033, 12, 1), &koyomi));
        QCOMPARE(described(damaged), described(plain));
    }

    // Every row of the table draws July 2025 (土用入り and 土用の丑 on one day,
    // a term, 半夏生, the four phases) with every item on, and checks the rule
    // in all 42 cells: no box meets a number, a memo line (a neighbour's long
    // one too), a circle or another item; none is under 5 pt; an item is on
    // every day that has it or on none, and they go in their order.
    void koyomiLayoutRule_data()
    {
        QTest::addColumn<double>("colW");
        QTest::addColumn<double>("rowH");
        QTest::addColumn<int>("memos"); // 0 none, 1 line 2 only, 2 both lines on every third day, some long
        QTest::addColumn<int>("circles"); // 0 none, 1 fitted to the number, 2 to the cell
        QTest::addColumn<QStringList>("kept"); // the items that must show; empty: any the rule allows
        QTest::addColumn<bool>("rokuyoBeside"); // every 六曜 at the top right, beside the number
        QTest::addColumn<bool>("holidayWeek"); // the second week's days all holidays, no others
        const QStringList all { "二十四節気", "月の満ち欠け", "六曜", "雑節", "旧暦" };
        QTest::newRow("wide cells") << 2000.0 << 1400.0 << 0 << 0 << all << false << false;
        QTest::newRow("wide cells, memos and big circles") << 2000.0 << 1400.0 << 2 << 2 << all << false << false;
        QTest::newRow("wide cells, fitted circles") << 2000.0 << 1400.0 << 2 << 1 << all << false << false;
        QTest::newRow("one-month page's cells") << 1500.0 << 1100.0 << 2 << 2 << QStringList() << false << false;
        QTest::newRow("narrow cells") << 700.0 << 900.0 << 2 << 2 << QStringList() << false << false;
        QTest::newRow("narrow cells, second memo line only")
            << 700.0 << 900.0 << 1 << 1 << QStringList() << false << false;
        QTest::newRow("short rows") << 1000.0 << 560.0 << 2 << 0 << QStringList() << false << false;
        QTest::newRow("no room at all") << 400.0 << 420.0 << 2 << 2 << QStringList() << false << false;
        // A fitted circle reaches above its cell, into the bottom of the one above.
        QTest::newRow("fitted circles from the row below")
            << 1200.0 << 480.0 << 0 << 1 << QStringList() << false << false;
        // Circles of a week of holidays reach up into the working days above,
        // whose own layout has no circle.
        QTest::newRow("fitted circles under working days")
            << 900.0 << 540.0 << 0 << 1 << QStringList() << false << true;
        QTest::newRow("fitted circles, narrow") << 800.0 << 520.0 << 0 << 1 << QStringList() << false << false;
        // Beside the 18 pt number (360 wide) a gap of 0.15 of a 5.25 pt line
        // (15.75) and the inset (0.03 of the column) leave 0.47 × colW − 195.75:
        // exactly the width of "大安" (105) at this column.
        QTest::newRow("六曜 exactly fits beside the number")
            << (105 + 195.75) / 0.47 << 1400.0 << 0 << 0 << all << true << false;
        // Two months on a portrait page: under the number one line is left
        // above the memo lines. In a plain cell it holds the moon, 六曜 and the
        // term; inside the circle only one of them fits. The circled days
        // (Sundays and 07-19) have no term and no phase, so their 六曜 goes
        // inside the circle.
        const QStringList termMoonRokuyo { "二十四節気", "月の満ち欠け", "六曜" };
        QTest::newRow("two-month portrait cells, 六曜 inside the circle")
            << 460.0 << 800.0 << 2 << 2 << termMoonRokuyo << false << false;
        // A week of holidays holds 小暑 and 満月: inside the circle they and
        // 六曜 cannot all fit, so 六曜 and the moon go for the whole grid.
        QTest::newRow("two-month portrait cells, a term on a circled day")
            << 460.0 << 800.0 << 2 << 2 << QStringList { "二十四節気" } << false << true;
    }
    void koyomiLayoutRule()
    {
        QFETCH(double, colW);
        QFETCH(double, rowH);
        QFETCH(int, memos);
        QFETCH(int, circles);
        QFETCH(QStringList, kept);
        QFETCH(bool, rokuyoBeside);
        QFETCH(bool, holidayWeek);
        PrintFixture f(QDate(2025, 7, 1));
        for (const SettingKey *key : { &Keys::Rokuyo, &Keys::Kyureki, &Keys::Sekki, &Keys::Zassetsu, &Keys::Moon })
            f.settings.saveBoolean(*key, true);
        f.settings.saveBoolean(Keys::Holiday2, circles > 0);
        f.settings.saveBoolean(Keys::MaruFit, circles == 1);
        const QDate first(2025, 6, 29);
        for (int i = 0; i < 42; ++i) {
            DayCell &cell = f.cell(first.addDays(i));
            cell.flag = (holidayWeek ? i / 7 == 1 : i % 7 == 0 || i == 20) ? -1 : 0;
            if (memos > 0 && i % 3 == 0) {
                cell.memo2 = i % 2 ? QStringLiteral("とても長いメモが隣の日まで続きます") : QStringLiteral("会議");
                if (memos == 2)
                    cell.memo1 = QStringLiteral("一行目");
            }
        }
        const KoyomiCalendar koyomi;
        KoyomiNotes notes;
        const MonthGridSettings settings = MonthGridSettings::read(f.settings);
        const MonthGridContext context { f.model, *f.holidays, settings, f.messenger, &koyomi, &notes, 1 };
        RecordingSurface surface;
        QVERIFY(drawMonthGrid(
            surface, context, Left, Top, Left + 7 * colW, GridTop + rowH * 6 / 0.9, QDate(2025, 7, 1), 1, 1));

        const QStringList faults = KoyomiChecks::faults(surface, KoyomiLeastPoints);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(u'\n')));
        QList<QDate> days;
        for (int i = 0; i < 42; ++i)
            days << first.addDays(i);
        const QMap<KoyomiItem, QString> presence = KoyomiChecks::presence(surface, koyomi, days);
        QStringList shown;
        QStringList dropped;
        for (int i = 0; i < KoyomiItemCount; ++i) {
            const auto item = static_cast<KoyomiItem>(i);
            QVERIFY2(presence[item] == u"all" || presence[item] == u"none",
                qPrintable(koyomiItemName(item) + u' ' + presence[item]));
            // Kept in order: nothing shows that goes before one left out.
            if (presence[item] == u"all") {
                QVERIFY2(dropped.isEmpty(),
                    qPrintable(koyomiItemName(item) + QStringLiteral(" after ") + dropped.join(u',')));
                shown << koyomiItemName(item);
            } else {
                dropped << koyomiItemName(item);
            }
        }
        for (const QString &item : kept)
            QVERIFY2(shown.contains(item), qPrintable(item));
        // Circled cells read like the plain ones: no two items change their
        // order from top to bottom.
        QMap<KoyomiItem, double> plainTops;
        QList<QMap<KoyomiItem, double>> circledTops;
        for (int i = 0; i < 42; ++i) {
            const QDate day = first.addDays(i);
            const QRectF cellBox(Left + (i % 7) * colW, GridTop + (i / 7) * rowH, colW, rowH);
            QMap<KoyomiItem, double> tops;
            for (int k = 0; k < KoyomiItemCount; ++k) {
                const auto item = static_cast<KoyomiItem>(k);
                const QString text = koyomiItemText(koyomi.dayOf(day), item);
                for (const auto &op : surface.texts(text))
                    if (!text.isEmpty() && KoyomiChecks::isKoyomi(op) && cellBox.contains(QPointF(op.x, op.y)))
                        tops[item] = op.y - cellBox.top();
            }
            if (circles > 0 && f.cell(day).isHoliday() && day.month() == 7)
                circledTops << tops;
            else
                plainTops.insert(tops);
        }
        const QStringList swapped = KoyomiChecks::swappedOrder(circledTops, plainTops);
        QVERIFY2(swapped.isEmpty(), qPrintable(swapped.join(u'\n')));
        if (rokuyoBeside) {
            int besides = 0;
            for (const auto &op : surface.of(Kind::Text)) {
                if (!KoyomiChecks::isKoyomi(op)
                    || !QStringList { "大安", "赤口", "先勝", "友引", "先負", "仏滅" }.contains(op.text))
                    continue;
                const double cellTop = GridTop + std::floor((op.y - GridTop) / rowH) * rowH;
                const double cellRight = Left + (std::floor((op.x - Left) / colW) + 1) * colW;
                QCOMPARE_NEAR(op.y, cellTop + 0.015 * colW);
                QCOMPARE_NEAR(op.x + RecordingSurface::widthOf(op.text, op.fontSize), cellRight - 0.03 * colW);
                QCOMPARE(op.fontSize, 7 * KoyomiMemoShare);
                ++besides;
            }
            QCOMPARE(besides, 42);
        }
        // What is left out is told once, with the layout.
        if (dropped.isEmpty()) {
            QVERIFY(notes.lines().isEmpty());
        } else {
            QCOMPARE(notes.lines().size(), 1);
            QVERIFY2(notes.lines().first().contains(QStringLiteral("画像&Double")), qPrintable(notes.lines().first()));
            for (const QString &item : dropped)
                QVERIFY2(notes.lines().first().contains(item), qPrintable(notes.lines().first()));
        }
    }

    // The moon is a drawn disc: new dark, full light, the first quarter lit
    // on the right (its left half dark), the last on the left; its name is
    // written in no ink over the disc.
    void koyomiMoonIsDrawn_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("darkDisc");
        QTest::addColumn<double>("darkHalfFrom"); // -1: no dark half
        QTest::newRow("新月") << QDate(2025, 7, 25) << "新月" << true << -1.0;
        QTest::newRow("上弦") << QDate(2025, 7, 3) << "上弦" << false << M_PI / 2;
        QTest::newRow("満月") << QDate(2025, 7, 11) << "満月" << false << -1.0;
        QTest::newRow("下弦") << QDate(2025, 7, 18) << "下弦" << false << -M_PI / 2;
    }
    void koyomiMoonIsDrawn()
    {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QFETCH(bool, darkDisc);
        QFETCH(double, darkHalfFrom);
        PrintFixture f(QDate(2025, 7, 1));
        f.settings.saveBoolean(Keys::Moon, true);
        const KoyomiCalendar koyomi;
        const MonthGridSettings settings = MonthGridSettings::read(f.settings);
        const MonthGridContext context { f.model, *f.holidays, settings, f.messenger, &koyomi };
        RecordingSurface surface;
        QVERIFY(drawMonthGrid(surface, context, Left, Top, Right, Bottom, QDate(2025, 7, 1), 1, 1));
        // The grid starts on 2025-06-29; the neighbouring months' phases have names too.
        const int cell = static_cast<int>(QDate(2025, 6, 29).daysTo(day));
        const QRectF cellBox(Left + (cell % 7) * ColW, GridTop + (cell / 7) * RowH, ColW, RowH);
        QList<RecordingSurface::Operation> names;
        for (const auto &op : surface.texts(name))
            if (cellBox.contains(KoyomiChecks::textBox(op)))
                names << op;
        QCOMPARE(names.size(), 1);
        QCOMPARE(names[0].colour.alpha(), 0);
        const QRectF box = KoyomiChecks::textBox(names[0]);
        QList<RecordingSurface::Operation> sectors;
        for (const auto &op : surface.of(Kind::Sector))
            if (box.contains(QPointF(op.x, op.y)))
                sectors << op;
        QCOMPARE(sectors.size(), darkHalfFrom < -0.5 && darkHalfFrom > -1.5 ? 1 : 2);
        QCOMPARE_NEAR(sectors[0].endAngle - sectors[0].startAngle, 2 * M_PI);
        QCOMPARE(sectors[0].colour == koyomiColour(), darkDisc);
        QVERIFY(sectors[0].radius > 0 && sectors[0].radius * 2 <= box.height());
        if (sectors.size() == 2) {
            QCOMPARE(sectors[1].colour, koyomiColour());
            QCOMPARE_NEAR(sectors[1].startAngle, darkHalfFrom);
            QCOMPARE_NEAR(sectors[1].endAngle - sectors[1].startAngle, M_PI);
        }
        // A ring around it, in the old calendar's colour.
        const auto rings = surface.of(Kind::Circle);
        QVERIFY(std::any_of(rings.begin(), rings.end(), [&](const auto &op) {
            return op.x == sectors[0].x && op.y == sectors[0].y && op.colour == koyomiColour();
        }));
    }

    // The preview decides in the paper's measures and draws the paper's
    // places at its own scale.
    void koyomiPreviewShowsThePaper()
    {
        PrintFixture f(QDate(2025, 7, 1));
        for (const SettingKey *key : { &Keys::Rokuyo, &Keys::Kyureki, &Keys::Sekki, &Keys::Zassetsu, &Keys::Moon })
            f.settings.saveBoolean(*key, true);
        const KoyomiCalendar koyomi;
        const MonthGridSettings settings = MonthGridSettings::read(f.settings);
        const MonthGridContext context { f.model, *f.holidays, settings, f.messenger, &koyomi };
        RecordingSurface paper;
        QVERIFY(drawMonthGrid(paper, context, Left, Top, Right, Bottom, QDate(2025, 7, 1), 1, 1));
        RecordingSurface preview(false);
        QVERIFY(drawMonthGrid(preview, context, Left / 2, Top / 2, Right / 2, Bottom / 2, QDate(2025, 7, 1), 1, 0.5));
        QStringList onPaper;
        QStringList onPreview;
        for (const auto &op : paper.operations)
            if (KoyomiChecks::isKoyomi(op))
                onPaper << QStringLiteral("%1 %2 %3 %4").arg(op.text).arg(op.x / 2).arg(op.y / 2).arg(op.fontSize / 2);
        for (const auto &op : preview.operations)
            if (KoyomiChecks::isKoyomi(op))
                onPreview << QStringLiteral("%1 %2 %3 %4").arg(op.text).arg(op.x).arg(op.y).arg(op.fontSize);
        QVERIFY(onPaper.size() > 42);
        QCOMPARE(onPreview, onPaper);
    }

    // Grids that reach days the old calendar does not know say so once.
    void koyomiOutOfRangeNote_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<bool>("noted");
        QTest::newRow("January 1900 reaches back into 1899") << QDate(1900, 1, 1) << true;
        QTest::newRow("December 2199 reaches into 2200") << QDate(2199, 12, 1) << true;
        QTest::newRow("February 1900") << QDate(1900, 2, 1) << false;
    }
    void koyomiOutOfRangeNote()
    {
        QFETCH(QDate, month);
        QFETCH(bool, noted);
        PrintFixture f(month);
        f.settings.saveBoolean(Keys::Sekki, true);
        const KoyomiCalendar koyomi;
        KoyomiNotes notes;
        const MonthGridSettings settings = MonthGridSettings::read(f.settings);
        const MonthGridContext context { f.model, *f.holidays, settings, f.messenger, &koyomi, &notes };
        for (int twice = 0; twice < 2; ++twice) {
            RecordingSurface surface;
            QVERIFY(drawMonthGrid(surface, context, Left, Top, Right, Bottom, month, 1, 1));
        }
        QCOMPARE(notes.lines(), noted ? QStringList(::koyomiOutOfRangeNote()) : QStringList());
    }

    void printerFailureStopsTheGrid()
    {
        PrintFixture f;
        RecordingSurface surface;
        surface.failAfter = 20;
        QVERIFY(!draw(f, surface, QDate(2027, 1, 1)));
        QVERIFY(surface.operations.size() < 60);
    }
};

QTEST_MAIN(TestMonthGrid)
#include "tst_monthgrid.moc"
