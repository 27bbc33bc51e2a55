// SPDX-License-Identifier: MIT
#include "print/printjob.h"
#include "tests/printfixture.h"
#include "tests/recordingsurface.h"

#include <QtTest>

using Kind = RecordingSurface::Kind;

namespace {
PageParameters a4(qint16 layout)
{
    PageParameters params;
    params.marginTop = params.marginBottom = params.marginLeft = params.marginRight = 20;
    params.pictureArea = 50;
    params.layout = layout;
    params.surfaceWidth = params.paperWidth = 11906;
    params.surfaceHeight = params.paperHeight = 16838;
    return params;
}

// The month titles of each page ("2027 January"), page by page.
QList<QStringList> pageTitles(const RecordingSurface &surface)
{
    QList<QStringList> pages { {} };
    for (const auto &op : surface.operations) {
        if (op.kind == Kind::NewPage)
            pages << QStringList {};
        else if (op.kind == Kind::Text && op.fontName == u"Times New Roman"
            && RecordingSurface::isEnglishMonthTitle(op.text))
            pages.last() << op.text;
    }
    if (pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

QString title(const QDate &month)
{
    return QString::number(month.year()) + u' ' + QLocale(QLocale::English).monthName(month.month());
}
} // namespace

class TestPrintJob : public QObject
{
    Q_OBJECT

private slots:
    void pagesOfALayout_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        QTest::newRow("single") << 0 << 1 << 12;
        QTest::newRow("double") << 1 << 2 << 6;
        QTest::newRow("3×4") << 2 << 12 << 1;
        QTest::newRow("unknown") << 7 << 1 << 12;
    }
    void pagesOfALayout()
    {
        QFETCH(int, layout);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QCOMPARE(monthsPerPage(layout), perPage);
        QCOMPARE(pageCount(layout), pages);
    }

    void pageRangeCheck_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("valid");
        QTest::newRow("2 to 3 of 6") << 2.0 << 3.0 << 6 << true;
        QTest::newRow("one page") << 4.0 << 4.0 << 6 << true;
        QTest::newRow("all twelve") << 1.0 << 12.0 << 12 << true;
        QTest::newRow("2 to 10 of 6") << 2.0 << 10.0 << 6 << false;
        QTest::newRow("2 to 10 of 12") << 2.0 << 10.0 << 12 << true;
        QTest::newRow("3 to 2") << 3.0 << 2.0 << 12 << false;
        QTest::newRow("first beyond the end") << 7.0 << 7.0 << 6 << false;
        QTest::newRow("page 0") << 0.0 << 2.0 << 12 << false;
        QTest::newRow("negative") << -1.0 << 2.0 << 12 << false;
        QTest::newRow("fraction") << 1.5 << 2.0 << 12 << false;
        QTest::newRow("compared as numbers") << 9.0 << 10.0 << 12 << true;
    }
    void pageRangeCheck()
    {
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(int, pages);
        QFETCH(bool, valid);
        QCOMPARE(isValidPageRange(first, last, pages), valid);
    }

    void rangeText_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << 0 << 0 << 0 << QStringLiteral("1999/4 から 2000/3 まで印刷");
        QTest::newRow("double, pages 2 to 3") << 2 << 2 << 3 << QStringLiteral("1999/6 から 1999/9 まで印刷");
        QTest::newRow("single, page 10") << 1 << 10 << 10 << QStringLiteral("2000/1 から 2000/1 まで印刷");
    }
    void rangeText()
    {
        QFETCH(int, perPage);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, text);
        const CalendarPeriod period = CalendarPeriod::fromStartMonth(QDate(1999, 4, 1));
        const MonthRange range = perPage == 0 ? allMonths(period) : monthsOfPages(period, perPage, first, last);
        QCOMPARE(monthRangeText(range), text);
    }

    void statusText()
    {
        RecordingSurface printer;
        QCOMPARE(printingStatusText(printer), QStringLiteral("/tmp/out.pdf(PDF)で印刷中です。"));
    }

    void wholeCalendar_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("pages");
        QTest::newRow("single: 12 pages") << 0 << 12;
        QTest::newRow("double: 6 pages") << 1 << 6;
        QTest::newRow("3×4: 1 page") << 2 << 1;
    }
    void wholeCalendar()
    {
        QFETCH(int, layout);
        QFETCH(int, pages);
        // A calendar across a year end: October 2026 to September 2027.
        PrintFixture f(QDate(2026, 10, 1));
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface printer;
        const PrintJobResult result = printPages(
            printer, renderer, a4(qint16(layout)), allMonths(f.model.period()), monthsPerPage(layout), f.messenger);
        QVERIFY(result.printed);
        QCOMPARE(result.pagesDrawn, pages);
        QCOMPARE(printer.count(Kind::NewPage), pages);
        QCOMPARE(printer.count(Kind::EndDoc), 1);
        QCOMPARE(printer.count(Kind::KillDoc), 0);
        QCOMPARE(printer.operations.last().kind, Kind::EndDoc);
        const auto titles = pageTitles(printer);
        QCOMPARE(titles.size(), pages);
        QStringList all;
        for (const QStringList &page : titles) {
            QCOMPARE(page.size(), 12 / pages);
            all += page;
        }
        QStringList expected;
        for (int k = 0; k < 12; ++k)
            expected << title(QDate(2026, 10, 1).addMonths(k));
        QCOMPARE(all, expected);
        QVERIFY(f.messenger.errors.isEmpty());
    }

    void yearEndOnTheRightPages()
    {
        PrintFixture f(QDate(2026, 10, 1));
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface printer;
        // Pages 3 and 4 of the single layout: December and January.
        const PrintJobResult result
            = printPages(printer, renderer, a4(0), monthsOfPages(f.model.period(), 1, 3, 4), 1, f.messenger);
        QVERIFY(result.printed);
        QCOMPARE(pageTitles(printer),
            (QList<QStringList> { { QStringLiteral("2026 December") }, { QStringLiteral("2027 January") } }));
    }

    void rangeOfPages()
    {
        PrintFixture f;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface printer;
        const PrintJobResult result
            = printPages(printer, renderer, a4(1), monthsOfPages(f.model.period(), 2, 2, 3), 2, f.messenger);
        QVERIFY(result.printed);
        QCOMPARE(pageTitles(printer),
            (QList<QStringList> { { QStringLiteral("2027 March"), QStringLiteral("2027 April") },
                { QStringLiteral("2027 May"), QStringLiteral("2027 June") } }));
    }

    void failureCancelsTheJob_data()
    {
        QTest::addColumn<int>("failingPage");
        QTest::newRow("printer fails on the third page") << 3;
        QTest::newRow("printer fails on the first page") << 1;
    }
    void failureCancelsTheJob()
    {
        QFETCH(int, failingPage);
        PrintFixture f;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface onePage;
        QVERIFY(renderer.drawPage(onePage, a4(0)));
        const int pagesDrawn = failingPage - 1;
        RecordingSurface printer;
        printer.failAfter = int(onePage.operations.size()) * pagesDrawn + 10;
        const PrintJobResult result = printPages(printer, renderer, a4(0), allMonths(f.model.period()), 1, f.messenger);
        QVERIFY(!result.printed);
        QCOMPARE(result.pagesDrawn, pagesDrawn);
        QCOMPARE(printer.count(Kind::KillDoc), 1);
        QCOMPARE(printer.count(Kind::EndDoc), 0);
        QCOMPARE(f.messenger.errors, QStringList { QStringLiteral("プリンターエラー\n") + printer.errorString() });
    }

    void noRoomCancelsTheJob()
    {
        PrintFixture f;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface printer;
        PageParameters params = a4(0);
        params.marginBottom = 150;
        const PrintJobResult result
            = printPages(printer, renderer, params, allMonths(f.model.period()), 1, f.messenger);
        QVERIFY(!result.printed);
        QCOMPARE(result.pagesDrawn, 0);
        QCOMPARE(printer.count(Kind::KillDoc), 1);
        QCOMPARE(printer.count(Kind::EndDoc), 0);
        QCOMPARE(f.messenger.errors.size(), 1);
    }

    void noMonthsPrintNothing()
    {
        PrintFixture f;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface printer;
        const PrintJobResult result = printPages(printer, renderer, a4(0), MonthRange {}, 1, f.messenger);
        QVERIFY(!result.printed);
        QCOMPARE(printer.count(Kind::Text), 0);
        QCOMPARE(printer.count(Kind::KillDoc), 1);
    }

    void endDocFailureIsReported()
    {
        PrintFixture f;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface printer;
        printer.failEndDoc = true;
        const PrintJobResult result
            = printPages(printer, renderer, a4(2), allMonths(f.model.period()), 12, f.messenger);
        QVERIFY(!result.printed);
        QCOMPARE(f.messenger.errors.size(), 1);
        QVERIFY(f.messenger.errors[0].startsWith(QStringLiteral("プリンターエラー")));
        QVERIFY(f.messenger.errors[0].contains(QStringLiteral("disk full")));
    }
};

QTEST_MAIN(TestPrintJob)
#include "tst_printjob.moc"
