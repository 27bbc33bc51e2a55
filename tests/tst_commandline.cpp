// SPDX-License-Identifier: MIT
#include "app/commandline.h"

#include <QTest>
#include <QTextStream>

namespace {
int noRun(const ModeContext &)
{
    return 0;
}

const QList<CommandMode> &testModes()
{
    static const QList<CommandMode> modes {
        { QStringLiteral("--list-holidays"), QString(), CommandMode::Needs::CoreApplication, QStringLiteral("FROM TO"),
            QStringLiteral("lists\nholidays"), noRun },
        { QStringLiteral("--help"), QStringLiteral("-h"), CommandMode::Needs::Nothing, QString(),
            QStringLiteral("help"), noRun },
        { QStringLiteral("--print-to-pdf"), QString(), CommandMode::Needs::Drawing, QStringLiteral("FILE"),
            QStringLiteral("prints"), noRun },
    };
    return modes;
}
} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void everyModeOfTheProgramIsReachable();
    void helpShowsEveryMode();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("modeArguments");
    QTest::addColumn<QString>("badOption");
    QTest::addColumn<QStringList>("qtOptions");

    const int window = int(CommandLine::Action::RunWindow);
    const int run = int(CommandLine::Action::RunMode);
    const int usage = int(CommandLine::Action::Usage);
    QTest::newRow("nothing") << QStringList {} << window << "" << QStringList {} << "" << QStringList {};
    QTest::newRow("Qt options only") << QStringList { "-style", "Fusion", "-platform", "xcb" } << window << ""
                                     << QStringList {} << "" << QStringList { "-style", "Fusion", "-platform", "xcb" };
    QTest::newRow("mode before a Qt option") << QStringList { "--help", "-platform", "offscreen" } << run << "--help"
                                             << QStringList {} << "" << QStringList { "-platform", "offscreen" };
    QTest::newRow("mode after a Qt option") << QStringList { "-style", "Fusion", "--help" } << run << "--help"
                                            << QStringList {} << "" << QStringList { "-style", "Fusion" };
    QTest::newRow("two-dash Qt option") << QStringList { "--style", "Fusion", "-h" } << run << "--help"
                                        << QStringList {} << "" << QStringList { "--style", "Fusion" };
    QTest::newRow("joined Qt option") << QStringList { "-style=Fusion", "--help" } << run << "--help" << QStringList {}
                                      << "" << QStringList { "-style=Fusion" };
    QTest::newRow("Qt option among the mode's arguments")
        << QStringList { "--list-holidays", "2024-01-01", "-reverse", "2024-12-31", "-display", ":5" } << run
        << "--list-holidays" << QStringList { "2024-01-01", "2024-12-31" } << ""
        << QStringList { "-reverse", "-display", ":5" };
    QTest::newRow("drawing mode") << QStringList { "-platform", "xcb", "--print-to-pdf", "out.pdf" } << run
                                  << "--print-to-pdf" << QStringList { "out.pdf" } << ""
                                  << QStringList { "-platform", "xcb" };
    QTest::newRow("unknown option") << QStringList { "--no-such-option" } << usage << "" << QStringList {}
                                    << "--no-such-option" << QStringList {};
    QTest::newRow("unknown option after a Qt option")
        << QStringList { "-platform", "offscreen", "--no-such-option" } << usage << "" << QStringList {}
        << "--no-such-option" << QStringList { "-platform", "offscreen" };
    QTest::newRow("stray argument") << QStringList { "file.txt" } << usage << "" << QStringList {} << "file.txt"
                                    << QStringList {};
    QTest::newRow("Qt option without its value")
        << QStringList { "--help", "-style" } << usage << "" << QStringList {} << "-style" << QStringList { "-style" };
    QTest::newRow("the first of ours decides") << QStringList { "-h", "--list-holidays" } << run << "--help"
                                               << QStringList { "--list-holidays" } << "" << QStringList {};
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, mode);
    QFETCH(QStringList, modeArguments);
    QFETCH(QString, badOption);
    QFETCH(QStringList, qtOptions);
    arguments.prepend(QStringLiteral("piko"));
    const CommandLine line = CommandLine::parse(arguments, testModes());
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.mode ? line.mode->option : QString(), mode);
    QCOMPARE(line.modeArguments, modeArguments);
    QCOMPARE(line.badOption, badOption);
    QCOMPARE(line.qtOptions, qtOptions);
}

void TestCommandLine::everyModeOfTheProgramIsReachable()
{
    for (const CommandMode &mode : commandModes()) {
        QVERIFY(mode.run);
        const CommandLine line = CommandLine::parse({ QStringLiteral("piko"), QStringLiteral("-style"),
            QStringLiteral("Fusion"), mode.option, QStringLiteral("x") });
        QCOMPARE(line.mode, &mode);
        QCOMPARE(line.modeArguments, QStringList { QStringLiteral("x") });
        bool takesValue = false;
        QVERIFY2(!isQtOption(mode.option, &takesValue), qPrintable(mode.option));
    }
}

void TestCommandLine::helpShowsEveryMode()
{
    QString text;
    QTextStream out(&text);
    printHelp(out, testModes());
    out.flush();
    QVERIFY(text.contains(QStringLiteral("  piko --list-holidays FROM TO      lists\n")));
    QVERIFY(text.contains(QStringLiteral("\n                                    holidays\n")));
    QVERIFY(text.contains(QStringLiteral("  piko --print-to-pdf FILE          prints\n")));

    QString usage;
    QTextStream err(&usage);
    printUsage(err, QStringLiteral("--frob"), testModes());
    err.flush();
    QVERIFY(usage.contains(QStringLiteral("--frob")));
    QVERIFY(usage.contains(QStringLiteral("[--print-to-pdf FILE]")));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
