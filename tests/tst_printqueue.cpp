// SPDX-License-Identifier: MIT
// Prints through a real CUPS queue: a scheduler of the test's own, with the
// PDF printer, its own configuration, spool and socket (no network port, so
// runs of other checkouts never meet it), and queues that refuse jobs or are
// stopped.
#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "print/printtopdf.h"
#include "printer/cupsqueue.h"
#include "printer/printersetup.h"
#include "printer/printtoprinter.h"
#include "printer/queuesurface.h"
#include "tests/fakemessenger.h"
#include "tests/pdftools.h"
#include "tests/printcommandhome.h"
#include "tests/ruletestfile.h"
#include "tests/smallfilesystem.h"
#include "ui/printing/printdialog.h"
#include "ui/printing/printersetupdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString queueName = QStringLiteral("PikoQueue");
const QString queueDescription = QStringLiteral("ぴこれだ試験用プリンタ");
// Refuses jobs (cupsreject), and a printer that is stopped (cupsdisable), each with its reason.
const QString refusingQueue = QStringLiteral("PikoRefuses");
const QString refusingReason = QStringLiteral("用紙の交換中");
const QString stoppedQueue = QStringLiteral("PikoStopped");
const QString stoppedReason = QStringLiteral("紙詰まり");
// An instance of the client's lpoptions that prints two pages on a sheet.
const QString twoUpInstance = queueName + QStringLiteral("/two");
const QString cupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString cupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 && file.flush();
}

// Runs a CUPS client command; its standard output, or a null string when it failed.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

int jobCount(const QString &queue = queueName)
{
    return run(QStringLiteral("lpstat"), { QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue })
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .size();
}

// No job of the queue waits or prints.
bool queueIsIdle(const QString &queue = queueName)
{
    int code = 0;
    const QString pending = run(QStringLiteral("lpstat"), { QStringLiteral("-o"), queue }, &code);
    return code == 0 && pending.trimmed().isEmpty();
}

QString adminTool(const QString &name)
{
    return QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin") });
}

// The spool files of the jobs in the temporary folder.
QStringList spoolFiles()
{
    return QDir::temp().entryList({ QStringLiteral("piko-job-*") }, QDir::Files);
}
} // namespace

class TestPrintQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void defaultPrinterAndItsPaper();
    void calendarReachesTheQueue();
    void cancelledJobNeverReachesTheQueue();
    void refusedJobIsReported_data();
    void refusedJobIsReported();
    void missingQueueFailsAtOnce();
    void commandPrintsOnTheNamedQueue();
    void commandPrintsOnAnInstanceWithItsOptions();
    void customPaperReachesTheQueueUnturned_data();
    void customPaperReachesTheQueueUnturned();
    void commandReportsWhatCupsSaid_data();
    void commandReportsWhatCupsSaid();
    void commandRunsWithoutADisplay();
    void listsTheQueues();
    void setupOffersTheQueuesAndTheirPaper();

private:
    QString startScheduler();
    QString print(PrinterSetup &setup, const QString &pdfFile = {});
    QStringList outputFiles() const;
    QString newOutputFile(const QStringList &before) const;
    int runCommand(const QStringList &arguments, PrintCommandHome &home);

    std::unique_ptr<QTemporaryDir> m_root;
    QTemporaryDir m_home;
    QString m_cupsPdfConfig;
    QProcess m_scheduler;
    bool m_started = false;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<HolidayClass> m_holidays;
    CalendarModel m_model;
    FakeMessenger m_messenger;
    PrintJobResult m_job;
    QString m_errText;
};

QString TestPrintQueue::startScheduler()
{
    if (geteuid() != 0)
        return QStringLiteral("needs root: the PDF printer's backend runs only under a scheduler started by root");
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), { QStringLiteral("/usr/sbin") });
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), { QStringLiteral("/usr/sbin") });
    if (cupsd.isEmpty() || lpadmin.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty())
        return QStringLiteral("cups-daemon and cups-client are not installed");
    if (!QFile::exists(cupsPdfBackend) || !QFile::exists(cupsPdfPpd))
        return QStringLiteral("printer-driver-cups-pdf is not installed");

    m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/piko-cups-XXXXXX"));
    if (!m_root->isValid())
        return QStringLiteral("no temporary folder");
    const QDir root(m_root->path());
    // The filters run as the scheduler's own user: they must reach the folders.
    QFile::setPermissions(root.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    for (const char *sub : { "etc", "etc/ppd", "spool", "tmp", "cache", "state", "log", "out", "pdf-spool" })
        root.mkpath(QString::fromLatin1(sub));
    ::chmod(QFile::encodeName(root.filePath(QStringLiteral("tmp"))).constData(), 01777);

    const QString etc = root.filePath(QStringLiteral("etc"));
    const QString files = QStringLiteral("ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\nStateDir %5\n"
                                         "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                         "AccessLog %6/access_log\nErrorLog %6/error_log\nPageLog %6/page_log\n"
                                         "SystemGroup root\n")
                              .arg(etc, root.filePath(QStringLiteral("spool")), root.filePath(QStringLiteral("tmp")),
                                  root.filePath(QStringLiteral("cache")), root.filePath(QStringLiteral("state")),
                                  root.filePath(QStringLiteral("log")));
    const QString socket = root.filePath(QStringLiteral("cups.sock"));
    const QString daemon = QStringLiteral("Listen %1\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
                                          "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                          "    Allow all\n  </Limit>\n</Policy>\n")
                               .arg(socket);
    if (!writeFile(etc + QStringLiteral("/cups-files.conf"), files)
        || !writeFile(etc + QStringLiteral("/cupsd.conf"), daemon))
        return QStringLiteral("cannot write the scheduler's configuration");

    // The PDF printer reads its settings only from /etc/cups, by the name its
    // device address gives; this one sends its files into the test's folder.
    const QString configName = QStringLiteral("piko-test-%1").arg(QCoreApplication::applicationPid());
    m_cupsPdfConfig = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(configName);
    if (!writeFile(m_cupsPdfConfig,
            QStringLiteral("Out %1\nAnonDirName %1\nSpool %2\nGrp root\n")
                .arg(root.filePath(QStringLiteral("out")), root.filePath(QStringLiteral("pdf-spool"))))) {
        m_cupsPdfConfig.clear();
        return QStringLiteral("cannot write the PDF printer's settings into /etc/cups");
    }

    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    m_scheduler.setProcessChannelMode(QProcess::MergedChannels);
    m_scheduler.start(cupsd,
        { QStringLiteral("-f"), QStringLiteral("-c"), etc + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
            etc + QStringLiteral("/cups-files.conf") });
    if (!m_scheduler.waitForStarted(5000))
        return QStringLiteral("cupsd did not start: ") + m_scheduler.errorString();
    m_started = true;

    const QDeadlineTimer deadline(15000);
    int code = -1;
    while (!deadline.hasExpired()) {
        if (m_scheduler.state() != QProcess::Running)
            return QStringLiteral("cupsd stopped: ") + QString::fromLocal8Bit(m_scheduler.readAll());
        if (QFile::exists(socket)) {
            run(QStringLiteral("lpstat"), { QStringLiteral("-r") }, &code);
            if (code == 0)
                break;
        }
        QThread::msleep(100);
    }
    if (code != 0)
        return QStringLiteral("cupsd did not answer on its socket");

    run(lpadmin,
        { QStringLiteral("-p"), queueName, QStringLiteral("-E"), QStringLiteral("-v"),
            QStringLiteral("cups-pdf:/") + configName, QStringLiteral("-P"), cupsPdfPpd, QStringLiteral("-D"),
            queueDescription, QStringLiteral("-o"), QStringLiteral("PageSize=A5") },
        &code);
    if (code != 0)
        return QStringLiteral("lpadmin could not add the PDF printer");
    run(lpadmin, { QStringLiteral("-d"), queueName }, &code);
    if (code != 0)
        return QStringLiteral("lpadmin could not make the PDF printer the default");

    const QString reject = adminTool(QStringLiteral("cupsreject"));
    const QString disable = adminTool(QStringLiteral("cupsdisable"));
    if (reject.isEmpty() || disable.isEmpty())
        return QStringLiteral("cupsreject and cupsdisable are not installed");
    for (const auto &[queue, tool, reason] :
        { std::tuple { refusingQueue, reject, refusingReason }, std::tuple { stoppedQueue, disable, stoppedReason } }) {
        run(lpadmin,
            { QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("cups-pdf:/") + configName, QStringLiteral("-P"), cupsPdfPpd },
            &code);
        if (code == 0)
            run(tool, { QStringLiteral("-r"), reason, queue }, &code);
        if (code != 0)
            return QStringLiteral("could not set up the queue ") + queue;
    }
    // The jobs' spool files go where the test can see them.
    const QString temp = root.filePath(QStringLiteral("client-tmp"));
    root.mkpath(temp);
    qputenv("TMPDIR", QFile::encodeName(temp));
    return {};
}

void TestPrintQueue::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    installFontSubstitutions();
    // The client's own lpoptions, read from the home libcups sees. Once the
    // file exists, libcups takes the default from it alone.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral(".cups")));
    QVERIFY(writeFile(m_home.filePath(QStringLiteral(".cups/lpoptions")),
        QStringLiteral("Default %1\nDest %2 number-up=2\n").arg(queueName, twoUpInstance)));
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // The scheduler answers, however busy the machine; a silent one is tried
    // in tst_queuesurface.
    qputenv("PIKO_CUPS_TIMEOUT", "30");
    const QString why = startScheduler();
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no CUPS scheduler of the test's own: ") + why));
}

void TestPrintQueue::cleanupTestCase()
{
    if (m_started) {
        m_scheduler.terminate();
        if (!m_scheduler.waitForFinished(10000)) {
            m_scheduler.kill();
            m_scheduler.waitForFinished();
        }
    }
    if (!m_cupsPdfConfig.isEmpty())
        QFile::remove(m_cupsPdfConfig);
}

void TestPrintQueue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings->writeFirstRunDefaults(100, 100);
    m_settings->save(Keys::MonthBlng, QStringLiteral("False"));
    m_settings->save(Keys::Layout, QStringLiteral("1"));
    m_messenger = FakeMessenger();
    m_holidays = std::make_unique<HolidayClass>(
        HolidayClass::forRuleFile(writeRuleFile(*m_dir, QStringLiteral("[Holiday]\r\n")), m_messenger));
    m_model = CalendarModel();
    m_model.setWeekStart(0);
    m_model.fixPeriod(QDate(2026, 10, 1));
    for (const QDate &day : { QDate(2026, 10, 12), QDate(2027, 1, 1), QDate(2027, 5, 3) })
        m_model.cellAt(day)->flag = -1;
    m_model.cellAt(QDate(2027, 1, 1))->memo1 = QStringLiteral("元日");
}

// The dialog's OK with "全部(A)"; the status text it showed.
QString TestPrintQueue::print(PrinterSetup &setup, const QString &pdfFile)
{
    QString status;
    PrintDialog::Hooks hooks;
    hooks.showStatus = [&status](const QString &text) { status = text; };
    hooks.choosePdfFile = [pdfFile](QWidget *, const QString &) { return pdfFile; };
    PrintDialog dialog(m_model, *m_settings, *m_holidays, m_messenger, setup, std::move(hooks));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1(0)")), Qt::LeftButton);
    m_job = dialog.lastJob();
    return status;
}

QStringList TestPrintQueue::outputFiles() const
{
    return QDir(m_root->filePath(QStringLiteral("out"))).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
}

// The one file the queue added to those before, once it is idle; empty when
// it made none or more than one within a minute.
QString TestPrintQueue::newOutputFile(const QStringList &before) const
{
    const QDeadlineTimer deadline(60000);
    while (!(queueIsIdle() && outputFiles().size() == before.size() + 1) && !deadline.hasExpired())
        QTest::qWait(100);
    QStringList added = outputFiles();
    for (const QString &old : before)
        added.removeOne(old);
    return added.size() == 1 ? QDir(m_root->filePath(QStringLiteral("out"))).filePath(added.first()) : QString();
}

void TestPrintQueue::defaultPrinterAndItsPaper()
{
    const PrinterSetup setup = PrinterSetup::fromSystem();
    QVERIFY(!setup.printsToFile());
    QCOMPARE(setup.printerName(), queueName);
    QCOMPARE(setup.pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(setup.pageLayout().orientation(), QPageLayout::Portrait);
}

void TestPrintQueue::calendarReachesTheQueue()
{
    const int jobsBefore = jobCount();
    PrinterSetup queue = PrinterSetup::fromSystem();
    QCOMPARE(print(queue), queueName + QLatin1Char('(') + queueDescription + QStringLiteral(")で印刷中です。"));
    QVERIFY2(m_messenger.errors.isEmpty(), qPrintable(m_messenger.errors.join(QLatin1Char('\n'))));
    QVERIFY(m_job.printed);
    QCOMPARE(m_job.pagesDrawn, 6);
    QCOMPARE(jobCount(), jobsBefore + 1);

    // The same pages into a PDF of the same paper, to compare with.
    PrinterSetup file({}, queue.pageLayout());
    const QString reference = m_dir->filePath(QStringLiteral("reference.pdf"));
    print(file, reference);
    QVERIFY(m_job.printed);

    QTRY_VERIFY_WITH_TIMEOUT(queueIsIdle() && !outputFiles().isEmpty(), 60000);
    const QStringList printed = outputFiles();
    QCOMPARE(printed.size(), 1);
    const QString output = QDir(m_root->filePath(QStringLiteral("out"))).filePath(printed.first());
    QCOMPARE(PdfTools::pageCount(output), 6);

    // The printer's PDF is drawn anew by Ghostscript: compare what the pages show.
    const QList<QImage> queuePages = PdfTools::pageImages(output, m_dir->filePath(QStringLiteral("queue")), 60);
    const QList<QImage> referencePages
        = PdfTools::pageImages(reference, m_dir->filePath(QStringLiteral("reference")), 60);
    QCOMPARE(queuePages.size(), 6);
    QCOMPARE(referencePages.size(), 6);
    for (int page = 0; page < 6; ++page) {
        QImage blank(queuePages.at(page).size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        const double same = PdfTools::difference(queuePages.at(page), referencePages.at(page));
        QVERIFY2(same < 0.5 * PdfTools::difference(queuePages.at(page), blank),
            qPrintable(QStringLiteral("page %1 differs by %2").arg(page + 1).arg(same)));
        // Each page is its own month pair, not another page's.
        for (int other = 0; other < 6; ++other) {
            if (other != page)
                QVERIFY2(same < 0.8 * PdfTools::difference(queuePages.at(page), referencePages.at(other)),
                    qPrintable(QStringLiteral("page %1 looks like page %2").arg(page + 1).arg(other + 1)));
        }
    }
}

void TestPrintQueue::cancelledJobNeverReachesTheQueue()
{
    const int jobsBefore = jobCount();
    const QStringList filesBefore = outputFiles();
    // No room for the grids below the picture area.
    m_settings->save(Keys::MGBottom, QStringLiteral("150"));
    PrinterSetup queue = PrinterSetup::fromSystem();
    print(queue);
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY(!m_job.printed);
    // A job reaches the scheduler while the painter ends; none did.
    QCOMPARE(jobCount(), jobsBefore);
    QVERIFY(queueIsIdle());
    QCOMPARE(outputFiles(), filesBefore);
    QCOMPARE(spoolFiles(), QStringList());
}

void TestPrintQueue::refusedJobIsReported_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("reasons");
    QTest::newRow("queue refuses jobs") << refusingQueue << QStringList { refusingQueue, refusingReason };
    QTest::newRow("printer stopped") << stoppedQueue << QStringList { stoppedQueue, stoppedReason };
}

// Once CUPS refuses the job, or would keep it on a stopped printer, the
// dialog says so; nothing waits in the queue to print later.
void TestPrintQueue::refusedJobIsReported()
{
    QFETCH(QString, queue);
    QFETCH(QStringList, reasons);
    PrinterSetup setup(queue, PrinterSetup::a4Portrait());
    print(setup);
    QVERIFY(!m_job.printed);
    QCOMPARE(m_job.pagesDrawn, 6);
    QCOMPARE(m_messenger.errors.size(), 1);
    const QString message = m_messenger.errors.constFirst();
    QVERIFY2(message.startsWith(QStringLiteral("プリンターエラー\n")), qPrintable(message));
    for (const QString &reason : reasons)
        QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY(queueIsIdle(queue));
    QCOMPARE(spoolFiles(), QStringList());
}

void TestPrintQueue::missingQueueFailsAtOnce()
{
    QueueSurface surface(QStringLiteral("PikoNowhere"), QPageSize(QPageSize::A4));
    QVERIFY(surface.failed());
    QCOMPARE(surface.errorString(), QStringLiteral("プリンタ「PikoNowhere」がありません。"));
    QVERIFY(!surface.endDoc());

    const CupsQueue::State state = CupsQueue::stateOf(queueName);
    QVERIFY(state.exists);
    QVERIFY(state.acceptingJobs);
    QVERIFY(!state.stopped);
    QCOMPARE(state.description, queueDescription);
    const CupsQueue::State refusing = CupsQueue::stateOf(refusingQueue);
    QVERIFY(refusing.exists);
    QVERIFY(!refusing.acceptingJobs);
    QCOMPARE(refusing.message, refusingReason);
    QVERIFY(CupsQueue::stateOf(stoppedQueue).stopped);
}

int TestPrintQueue::runCommand(const QStringList &arguments, PrintCommandHome &home)
{
    m_errText.clear();
    QString outText;
    QTextStream out(&outText);
    QTextStream err(&m_errText);
    const int code = runPrintToPrinter(arguments, *home.settings, home.programFolder, out, err);
    err.flush();
    return code;
}

void TestPrintQueue::commandPrintsOnTheNamedQueue()
{
    PrintCommandHome home;
    QVERIFY(home.create());
    const QStringList filesBefore = outputFiles();
    QCOMPARE(runCommand({ queueName }, home), 0);
    QVERIFY2(m_errText.isEmpty(), qPrintable(m_errText));
    QCOMPARE(spoolFiles(), QStringList());

    // The one new file of the queue holds the twelve months, on the A4 the
    // command line prints on whatever the queue's own paper.
    const QString output = newOutputFile(filesBefore);
    QVERIFY2(!output.isEmpty(), "the queue made no one new file");
    QCOMPARE(PdfTools::pageCount(output), 12);
    QCOMPARE(PdfTools::pageSize(output), QStringLiteral("595 x 842"));

    // The queue's PDF is drawn anew: its pages look like those of the PDF command, in order.
    const QString reference = m_dir->filePath(QStringLiteral("reference.pdf"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCOMPARE(runPrintToPdf({ reference }, *home.settings, home.programFolder, out, err), 0);
    const QList<QImage> queuePages = PdfTools::pageImages(output, m_dir->filePath(QStringLiteral("queue")), 40);
    const QList<QImage> referencePages
        = PdfTools::pageImages(reference, m_dir->filePath(QStringLiteral("reference")), 40);
    QCOMPARE(queuePages.size(), 12);
    QCOMPARE(referencePages.size(), 12);
    for (int page = 0; page < 12; ++page) {
        const int neighbour = page == 11 ? 10 : page + 1;
        const double same = PdfTools::difference(queuePages.at(page), referencePages.at(page));
        QVERIFY2(same < 0.8 * PdfTools::difference(queuePages.at(page), referencePages.at(neighbour)),
            qPrintable(QStringLiteral("page %1 looks like page %2").arg(page + 1).arg(neighbour + 1)));
    }
}

// The instance's options go with the job, as lp sends them.
void TestPrintQueue::commandPrintsOnAnInstanceWithItsOptions()
{
    PrintCommandHome home;
    QVERIFY(home.create());
    const QStringList filesBefore = outputFiles();
    const int jobs = jobCount();
    QCOMPARE(runCommand({ twoUpInstance }, home), 0);
    QVERIFY2(m_errText.isEmpty(), qPrintable(m_errText));
    QCOMPARE(jobCount(), jobs + 1);
    const QString output = newOutputFile(filesBefore);
    QVERIFY2(!output.isEmpty(), "the queue made no one new file");
    // Twelve months, two on a sheet, still on A4.
    QCOMPARE(PdfTools::pageCount(output), 6);
    QCOMPARE(PdfTools::pageSize(output), QStringLiteral("595 x 842"));
}

void TestPrintQueue::customPaperReachesTheQueueUnturned_data()
{
    QTest::addColumn<QSizeF>("millimetres");
    QTest::newRow("taller than wide") << QSizeF(100, 200);
    QTest::newRow("wider than tall") << QSizeF(200, 100);
}

// A paper of the queue's custom size reaches it as wide and as high as it is.
void TestPrintQueue::customPaperReachesTheQueueUnturned()
{
    QFETCH(QSizeF, millimetres);
    const QPageSize paper(millimetres, QPageSize::Millimeter, QStringLiteral("Piko"), QPageSize::ExactMatch);
    QCOMPARE(paper.id(), QPageSize::Custom);
    const QStringList filesBefore = outputFiles();
    {
        QueueSurface surface(queueName, paper);
        QVERIFY2(!surface.failed(), qPrintable(surface.errorString()));
        surface.line(1440, 1440, 2880, 2880, Qt::black);
        QVERIFY2(surface.endDoc(), qPrintable(surface.errorString()));
    }
    const QString output = newOutputFile(filesBefore);
    QVERIFY2(!output.isEmpty(), "the queue made no one new file");
    // The queue's filters round the paper to whole points, and a point more.
    const QStringList size = PdfTools::pageSize(output).split(QStringLiteral(" x "));
    QCOMPARE(size.size(), 2);
    const QSizeF points = paper.size(QPageSize::Point);
    QVERIFY2(qAbs(size[0].toDouble() - points.width()) < 2 && qAbs(size[1].toDouble() - points.height()) < 2,
        qPrintable(PdfTools::pageSize(output)));
}

void TestPrintQueue::commandReportsWhatCupsSaid_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<bool>("fullSpoolFolder");
    QTest::newRow("queue refuses jobs") << QStringList { refusingQueue } << 1
                                        << QStringList { "プリンターエラー", refusingQueue, refusingReason } << false;
    QTest::newRow("printer stopped") << QStringList { stoppedQueue, "--pages", "2-3" } << 1
                                     << QStringList { "プリンターエラー", stoppedQueue, stoppedReason } << false;
    QTest::newRow("no such queue") << QStringList { "PikoNowhere" } << 1
                                   << QStringList { "プリンタ「PikoNowhere」がありません。" } << false;
    QTest::newRow("no queue named") << QStringList { "--landscape" } << 2
                                    << QStringList { "使い方: piko --print-to-printer NAME" } << false;
    QTest::newRow("two queues") << QStringList { queueName, refusingQueue } << 2
                                << QStringList { "使い方: piko --print-to-printer NAME" } << false;
    QTest::newRow("bad range") << QStringList { queueName, "--pages", "3-2" } << 2
                               << QStringList { "ページ指定の誤りです。" } << false;
    QTest::newRow("unknown paper") << QStringList { queueName, "--paper", "A17" } << 2 << QStringList { "A17" }
                                   << false;
    // A name with a slash is an instance of lpoptions, or no printer at all.
    QTest::newRow("instance lpoptions does not name")
        << QStringList { queueName + "/xyz" } << 1 << QStringList { "プリンタ「" + queueName + "/xyz」がありません。" }
        << false;
    QTest::newRow("a path past the queue")
        << QStringList { queueName + "/../" + refusingQueue } << 1
        << QStringList { "プリンタ「" + queueName + "/../" + refusingQueue } << false;
    QTest::newRow("slash and no instance") << QStringList { queueName + "/" } << 1
                                           << QStringList { "プリンタ「" + queueName + "/」がありません。" } << false;
    // The spooled job cannot be written whole: nothing is sent.
    QTest::newRow("spool folder full") << QStringList { queueName } << 1
                                       << QStringList { "印刷用の一時ファイルに書き込めません。" } << true;
}

void TestPrintQueue::commandReportsWhatCupsSaid()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(bool, fullSpoolFolder);
    PrintCommandHome home;
    QVERIFY(home.create());
    const int jobs = jobCount();
    const QByteArray spool = qgetenv("TMPDIR");
    std::optional<SmallFileSystem> small;
    if (fullSpoolFolder) {
        small.emplace(256 * 1024);
        if (!small->isMounted())
            QSKIP(qPrintable(small->whyNot()));
        QVERIFY(small->fillLeaving(8 * 1024));
        qputenv("TMPDIR", QFile::encodeName(small->path()));
    }
    const int code = runCommand(arguments, home);
    qputenv("TMPDIR", spool);
    QCOMPARE(code, exitCode);
    for (const QString &text : said)
        QVERIFY2(m_errText.contains(text), qPrintable(m_errText));
    QCOMPARE(jobCount(), jobs);
    QVERIFY(queueIsIdle(refusingQueue));
    QVERIFY(queueIsIdle(stoppedQueue));
    QCOMPARE(spoolFiles(), QStringList());
    if (small)
        QCOMPARE(QDir(small->path()).entryList({ QStringLiteral("piko-job-*") }, QDir::Files), QStringList());
}

void TestPrintQueue::commandRunsWithoutADisplay()
{
    PrintCommandHome home;
    QVERIFY(home.create());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.home.filePath(QStringLiteral("data")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const auto piko = [&environment](const QStringList &arguments, int *code) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"), arguments);
        if (!process.waitForFinished(60000))
            process.kill();
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardError());
    };
    const int jobs = jobCount();
    int code = -1;
    QString said = piko(
        { QStringLiteral("--print-to-printer"), queueName, QStringLiteral("--pages"), QStringLiteral("1-2") }, &code);
    QVERIFY2(code == 0, qPrintable(said));
    QCOMPARE(jobCount(), jobs + 1);
    said = piko({ QStringLiteral("--print-to-printer"), refusingQueue }, &code);
    QCOMPARE(code, 1);
    QVERIFY2(said.contains(refusingReason), qPrintable(said));
}

void TestPrintQueue::listsTheQueues()
{
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    QCOMPARE(runListPrinters({}, out, err), 0);
    const QStringList lines = outText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The three queues and the instance of lpoptions.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(
        lines.contains(QStringLiteral("* ") + queueName + QLatin1Char('\t') + queueDescription), qPrintable(outText));
    QVERIFY2(lines.contains(QStringLiteral("  ") + twoUpInstance + QLatin1Char('\t') + queueDescription),
        qPrintable(outText));
    QVERIFY(lines.contains(QStringLiteral("  ") + refusingQueue + QLatin1Char('\t') + refusingQueue));
    QVERIFY(lines.contains(QStringLiteral("  ") + stoppedQueue + QLatin1Char('\t') + stoppedQueue));
    QVERIFY2(errText.isEmpty(), qPrintable(errText));

    QCOMPARE(runListPrinters({ QStringLiteral("--all") }, out, err), 2);
}

// The set-up lists the scheduler's queues, the default first chosen with its
// own paper; another queue keeps the paper where it has it.
void TestPrintQueue::setupOffersTheQueuesAndTheirPaper()
{
    PrinterSetup setup = PrinterSetup::fromSystem();
    QStringList printers;
    QString chosenPrinter;
    QString paperAtOpen;
    QString paperOfTheOther;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *queues = dialog->findChild<QComboBox *>(QStringLiteral("PrinterBox"));
        auto *papers = dialog->findChild<QComboBox *>(QStringLiteral("PaperBox"));
        for (int i = 0; i < queues->count(); ++i)
            printers << queues->itemText(i);
        chosenPrinter = queues->currentText();
        paperAtOpen = papers->currentText();
        papers->setCurrentIndex(papers->findText(PrinterSetupDialog::paperCaption(QPageSize(QPageSize::A4))));
        queues->setCurrentIndex(queues->findData(stoppedQueue));
        paperOfTheOther = papers->currentText();
        dialog->findChild<QRadioButton *>(QStringLiteral("LandscapeOption"))->click();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(runPrinterSetupDialog(setup, m_messenger, nullptr));
    QVERIFY2(
        printers.contains(queueDescription + QStringLiteral(" (") + queueName + QStringLiteral(") - 既定のプリンタ")),
        qPrintable(printers.join(QLatin1Char('|'))));
    QVERIFY(printers.contains(refusingQueue));
    QVERIFY(printers.contains(stoppedQueue));
    QCOMPARE(printers.last(), QStringLiteral("PDF ファイル"));
    QCOMPARE(chosenPrinter, queueDescription + QStringLiteral(" (") + queueName + QStringLiteral(") - 既定のプリンタ"));
    QCOMPARE(paperAtOpen, PrinterSetupDialog::paperCaption(QPageSize(QPageSize::A5)));
    QCOMPARE(paperOfTheOther, PrinterSetupDialog::paperCaption(QPageSize(QPageSize::A4)));
    QCOMPARE(setup.printerName(), stoppedQueue);
    QCOMPARE(setup.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(setup.pageLayout().orientation(), QPageLayout::Landscape);
}

QTEST_MAIN(TestPrintQueue)

#include "tst_printqueue.moc"
