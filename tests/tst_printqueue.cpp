// SPDX-License-Identifier: MIT
// Prints through a real CUPS queue: a scheduler of the test's own, with the
// PDF printer, its own configuration, spool and socket.
#include "calendarmodel.h"
#include "fakemessenger.h"
#include "fontmapping.h"
#include "holidayclass.h"
#include "pdftools.h"
#include "printdialog.h"
#include "printersetup.h"
#include "ruletestfile.h"
#include "settingsstore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString queueName = QStringLiteral("PikoQueue");
const QString queueDescription = QStringLiteral("ぴこれだ試験用プリンタ");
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

int jobCount()
{
    return run(
        QStringLiteral("lpstat"), { QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queueName })
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .size();
}

bool queueIsIdle()
{
    int code = 0;
    const QString pending = run(QStringLiteral("lpstat"), { QStringLiteral("-o"), queueName }, &code);
    return code == 0 && pending.trimmed().isEmpty();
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

private:
    QString startScheduler();
    QString print(PrinterSetup &setup, const QString &pdfFile = {});
    QStringList outputFiles() const;

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_cupsPdfConfig;
    QProcess m_scheduler;
    bool m_started = false;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<HolidayClass> m_holidays;
    CalendarModel m_model;
    FakeMessenger m_messenger;
    PrintJobResult m_job;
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
    return {};
}

void TestPrintQueue::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    installFontSubstitutions();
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
    m_model.setFirstCellDate(m_model.computeFirstCellDate());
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
}

QTEST_MAIN(TestPrintQueue)

#include "tst_printqueue.moc"
