// SPDX-License-Identifier: MIT
#include "calendarmodel.h"
#include "datafolder.h"
#include "daydatafile.h"
#include "fontmapping.h"
#include "pdftools.h"
#include "printcommandhome.h"
#include "printtopdf.h"
#include "settingsstore.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {
QByteArray fingerprint(const QString &folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString &path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            all += path.toUtf8() + '\n' + file.readAll();
    }
    return all;
}
} // namespace

// The PDF command, run in-process on streams, and the program itself with no display.
class TestPrintToPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void init();
    void cleanup();

    void printsTheCalendar_data();
    void printsTheCalendar();
    void refusals_data();
    void refusals();
    void cancelledJobLeavesNoFile();
    void pictureThatCannotBeLoadedDoesNotCancel();
    void writesNothingButTheFile();
    void runsWithoutADisplay();

private:
    int run(const QStringList &arguments);
    QString pdf(const QString &name = QStringLiteral("calendar.pdf")) const { return m_home->out.filePath(name); }

    std::unique_ptr<PrintCommandHome> m_home;
    QString m_outText;
    QString m_errText;
};

void TestPrintToPdf::init()
{
    m_home = std::make_unique<PrintCommandHome>();
    QVERIFY(m_home->create());
    m_outText.clear();
    m_errText.clear();
}

void TestPrintToPdf::cleanup()
{
    m_home.reset();
}

int TestPrintToPdf::run(const QStringList &arguments)
{
    m_outText.clear();
    m_errText.clear();
    QTextStream out(&m_outText);
    QTextStream err(&m_errText);
    const int code = runPrintToPdf(arguments, *m_home->settings, m_home->programFolder, out, err);
    out.flush();
    err.flush();
    return code;
}

void TestPrintToPdf::printsTheCalendar_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QStringList>("firstPageHas");
    QTest::newRow("all, single") << 0 << QStringList {} << 12 << "595 x 842" << QStringList { "2026 10月" };
    QTest::newRow("all, double") << 1 << QStringList {} << 6 << "595 x 842" << QStringList { "2026 10月", "2026 11月" };
    QTest::newRow("all, 3×4") << 2 << QStringList {} << 1 << "595 x 842"
                              << QStringList { "2026 10月", "2027 9月", "イブ", "年末の大掃除" };
    QTest::newRow("range across the year end")
        << 0 << QStringList { "--pages", "3-4" } << 2 << "595 x 842" << QStringList { "2026 12月", "イブ", "ケーキ" };
    QTest::newRow("double, page 2, A3 landscape")
        << 1 << QStringList { "--pages", "2-2", "--paper", "a3", "--landscape" } << 1 << "1191 x 842"
        << QStringList { "2026 12月", "2027 1月", "年末の大掃除" };
    QTest::newRow("Letter by name") << 2 << QStringList { "--paper", "Letter" } << 1 << "612 x 792"
                                    << QStringList { "2027 1月" };
    // B4 and B5 are the JIS sizes of Japanese stationery; the ISO ones carry their prefix.
    QTest::newRow("B5 is JIS B5") << 2 << QStringList { "--paper", "b5" } << 1 << "516 x 729"
                                  << QStringList { "2027 1月" };
    QTest::newRow("B4 landscape is JIS B4")
        << 2 << QStringList { "--paper", "B4", "--landscape" } << 1 << "1032 x 729" << QStringList { "2027 1月" };
    QTest::newRow("ISO-B5") << 2 << QStringList { "--paper", "ISO-B5" } << 1 << "499 x 709"
                            << QStringList { "2027 1月" };
    QTest::newRow("iso-b4") << 2 << QStringList { "--paper", "iso-b4" } << 1 << "709 x 1001"
                            << QStringList { "2027 1月" };
}

void TestPrintToPdf::printsTheCalendar()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    QFETCH(int, layout);
    QFETCH(QStringList, options);
    QFETCH(int, pages);
    QFETCH(QString, pageSize);
    QFETCH(QStringList, firstPageHas);
    m_home->settings->saveWholeNumber(Keys::Layout, layout);
    QCOMPARE(run(QStringList { pdf() } + options), 0);
    QVERIFY2(m_errText.isEmpty(), qPrintable(m_errText));
    QCOMPARE(PdfTools::pageCount(pdf()), pages);
    QCOMPARE(PdfTools::pageSize(pdf()), pageSize);
    const QString text = PdfTools::text(pdf(), 1);
    for (const QString &expected : firstPageHas)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
}

void TestPrintToPdf::refusals_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << 0 << QStringList {} << "使い方: piko --print-to-pdf";
    QTest::newRow("two files") << 0 << QStringList { "a.pdf", "b.pdf" } << "使い方: piko --print-to-pdf";
    QTest::newRow("unknown option") << 0 << QStringList { "a.pdf", "--colour" } << "使い方: piko --print-to-pdf";
    QTest::newRow("--pages without range") << 0 << QStringList { "a.pdf", "--pages" } << "使い方: piko --print-to-pdf";
    QTest::newRow("range backwards") << 0 << QStringList { "a.pdf", "--pages", "3-2" } << "ページ指定の誤りです。";
    QTest::newRow("range past the calendar")
        << 1 << QStringList { "a.pdf", "--pages", "2-10" } << "ページ指定の誤りです。";
    QTest::newRow("page 0") << 0 << QStringList { "a.pdf", "--pages", "0-2" } << "ページ指定の誤りです。";
    QTest::newRow("fraction") << 0 << QStringList { "a.pdf", "--pages", "1.5-2" } << "ページ指定の誤りです。";
    QTest::newRow("not a range") << 0 << QStringList { "a.pdf", "--pages", "x" } << "ページ指定の誤りです。";
    QTest::newRow("range on a one-page layout")
        << 2 << QStringList { "a.pdf", "--pages", "1-2" } << "ページ指定の誤りです。";
    QTest::newRow("unknown paper") << 0 << QStringList { "a.pdf", "--paper", "A17" } << "A17";
}

void TestPrintToPdf::refusals()
{
    QFETCH(int, layout);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    m_home->settings->saveWholeNumber(Keys::Layout, layout);
    QDir::setCurrent(m_home->out.path());
    QCOMPARE(run(arguments), 2);
    QVERIFY2(m_errText.contains(message), qPrintable(m_errText));
    QCOMPARE(QDir(m_home->out.path()).entryList(QDir::Files | QDir::Hidden), QStringList {});
}

void TestPrintToPdf::cancelledJobLeavesNoFile()
{
    // Margins that leave the grids no room: the job is cancelled on its first page.
    m_home->settings->saveWholeNumber(Keys::MGBottom, 140);
    QFile earlier(pdf());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("last year's calendar");
    earlier.close();
    QCOMPARE(run({ pdf() }), 1);
    QVERIFY2(m_errText.contains(QStringLiteral("この設定では日付欄が作成できません。")), qPrintable(m_errText));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("last year's calendar"));
    earlier.close();
    QCOMPARE(QDir(m_home->out.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "calendar.pdf" });

    // A folder that does not exist: nothing to write into.
    m_home->settings->saveWholeNumber(Keys::MGBottom, 20);
    const QString nowhere = m_home->out.filePath(QStringLiteral("missing/calendar.pdf"));
    QCOMPARE(run({ nowhere }), 1);
    QVERIFY2(m_errText.contains(nowhere), qPrintable(m_errText));
    QVERIFY(!QFile::exists(nowhere));
}

void TestPrintToPdf::pictureThatCannotBeLoadedDoesNotCancel()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    CalendarModel model;
    model.fixPeriod(QDate(2026, 10, 1));
    model.setFirstCellDate(model.computeFirstCellDate());
    const QString missing = m_home->home.filePath(QStringLiteral("gone.jpg"));
    const QString picture = m_home->home.filePath(QStringLiteral("autumn.png"));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QVERIFY(image.save(picture));
    model.month(0).pictureFile = missing;
    model.month(1).pictureFile = picture;
    QVERIFY(saveDayData(model, dayDataPath(m_home->dataFolder)).ok);
    QCOMPARE(run({ pdf(), QStringLiteral("--pages"), QStringLiteral("1-2") }), 0);
    QVERIFY2(m_errText.contains(missing + QStringLiteral("を表示できません。")), qPrintable(m_errText));
    QCOMPARE(PdfTools::pageCount(pdf()), 2);
}

void TestPrintToPdf::writesNothingButTheFile()
{
    const QByteArray before = fingerprint(m_home->home.path());
    QCOMPARE(run({ pdf() }), 0);
    QCOMPARE(fingerprint(m_home->home.path()), before);
    QCOMPARE(QDir(m_home->out.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "calendar.pdf" });
}

void TestPrintToPdf::runsWithoutADisplay()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    m_home->settings->saveWholeNumber(Keys::Layout, 1);
    m_home->settings->sync();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->home.filePath(QStringLiteral("data")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"),
        { QStringLiteral("--print-to-pdf"), pdf(), QStringLiteral("--pages"), QStringLiteral("2-3") });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(PdfTools::pageCount(pdf()), 2);
    // The settings of XDG_CONFIG_HOME were read: double layout, Japanese month names.
    QVERIFY(PdfTools::text(pdf(), 1).contains(QStringLiteral("2026 12月")));

    QProcess refused;
    refused.setProcessEnvironment(environment);
    refused.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"),
        { QStringLiteral("--print-to-pdf"), pdf(QStringLiteral("x.pdf")), QStringLiteral("--pages"),
            QStringLiteral("5-9") });
    QVERIFY(refused.waitForFinished(60000));
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY(QString::fromUtf8(refused.readAllStandardError()).contains(QStringLiteral("ページ指定の誤りです。")));
    QVERIFY(!QFile::exists(pdf(QStringLiteral("x.pdf"))));
}

QTEST_MAIN(TestPrintToPdf)
#include "tst_printtopdf.moc"
