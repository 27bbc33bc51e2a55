// SPDX-License-Identifier: MIT
#include "print/printcommand.h"

#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "core/streammessenger.h"
#include "holidays/holidayclass.h"
#include "print/drawingsurface.h"
#include "print/koyomicell.h"
#include "print/monthgridsettings.h"
#include "print/pagerenderer.h"
#include "print/printjob.h"

#include <QDir>
#include <QRegularExpression>

namespace PrintCommand {

namespace {
struct PrintArguments
{
    QString file;
    bool rangeGiven = false;
    double firstPage = 0;
    double lastPage = 0;
    QString paperName = QStringLiteral("A4");
    bool landscape = false;
    bool dpiGiven = false;
    QString dpiText;
    QString problem;
};

PrintArguments parseArguments(const QStringList &arguments, const Syntax &syntax)
{
    PrintArguments parsed;
    bool paperGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--pages")) {
            if (parsed.rangeGiven || i + 1 >= arguments.size()) {
                parsed.problem = syntax.usage;
                return parsed;
            }
            parsed.rangeGiven = true;
            static const QRegularExpression range(QStringLiteral("^\\s*([^-\\s]+)\\s*-\\s*([^-\\s]+)\\s*$"));
            const QRegularExpressionMatch match = range.match(arguments[++i]);
            bool firstOk = false;
            bool lastOk = false;
            if (match.hasMatch()) {
                parsed.firstPage = match.captured(1).toDouble(&firstOk);
                parsed.lastPage = match.captured(2).toDouble(&lastOk);
            }
            if (!firstOk || !lastOk) {
                parsed.firstPage = 0;
                parsed.lastPage = 0;
            }
        } else if (argument == QLatin1String("--paper")) {
            if (paperGiven || i + 1 >= arguments.size()) {
                parsed.problem = syntax.usage;
                return parsed;
            }
            paperGiven = true;
            parsed.paperName = arguments[++i];
        } else if (argument == QLatin1String("--landscape")) {
            parsed.landscape = true;
        } else if (syntax.takesDpi && argument == QLatin1String("--dpi")) {
            if (parsed.dpiGiven || i + 1 >= arguments.size()) {
                parsed.problem = syntax.usage;
                return parsed;
            }
            parsed.dpiGiven = true;
            parsed.dpiText = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--")) || !parsed.file.isEmpty()) {
            parsed.problem = syntax.usage;
            return parsed;
        } else {
            parsed.file = argument;
        }
    }
    if (parsed.file.isEmpty())
        parsed.problem = syntax.usage;
    return parsed;
}

// A page size by name, case ignored. B4 and B5 are the JIS sizes of Japanese
// stationery (and of the printers' own paper keys); the ISO ones are ISO-B4
// and ISO-B5. Otherwise Qt's key ("A4", "Letter") or name, keys first, since
// some names ("B5") are another size's key.
QPageSize pageSizeNamed(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.compare(QLatin1String("ISO-B4"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::B4);
    if (wanted.compare(QLatin1String("ISO-B5"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::B5);
    for (const bool byKey : { true, false }) {
        for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
            const auto pageSizeId = static_cast<QPageSize::PageSizeId>(id);
            if (pageSizeId == QPageSize::Custom)
                continue;
            const QString candidate = byKey ? QPageSize::key(pageSizeId) : QPageSize::name(pageSizeId);
            if (candidate.compare(wanted, Qt::CaseInsensitive) == 0)
                return QPageSize(pageSizeId);
        }
    }
    return {};
}

} // namespace

int run(const QStringList &arguments, const Syntax &syntax, const SurfaceMaker &makeSurface,
    const SettingsStore &settings, const QString &programFolder, QTextStream &err)
{
    err.setEncoding(QStringConverter::Utf8);
    const PrintArguments parsed = parseArguments(arguments, syntax);
    if (!parsed.problem.isEmpty()) {
        err << parsed.problem << Qt::endl;
        return 2;
    }
    const QPageSize paper = pageSizeNamed(parsed.paperName);
    if (!paper.isValid()) {
        err << QStringLiteral("piko: 用紙の名前が正しくありません: ") << parsed.paperName
            << QStringLiteral(" (A4, A3, B5, Letter などを指定してください)") << Qt::endl;
        return 2;
    }
    int dpi = syntax.defaultDpi;
    if (parsed.dpiGiven) {
        bool ok = false;
        dpi = parsed.dpiText.trimmed().toInt(&ok);
        if (!ok || dpi < 1 || dpi > syntax.maximumDpi) {
            err << QStringLiteral("piko: 解像度が正しくありません: ") << parsed.dpiText
                << QStringLiteral(" (1 から %1 までの整数を指定してください)").arg(syntax.maximumDpi) << Qt::endl;
            return 2;
        }
    }

    const PrintSettings print = PrintSettings::read(settings);
    const int perPage = monthsPerPage(print.layout);
    const int pages = pageCount(print.layout);
    if (parsed.rangeGiven && !isValidPageRange(parsed.firstPage, parsed.lastPage, pages)) {
        err << QStringLiteral("ページ指定の誤りです。") << Qt::endl;
        return 2;
    }

    installFontSubstitutions();
    StreamMessenger messenger(err);
    CalendarModel model;
    model.fixPeriod(settings.startMonth());
    model.setWeekStart(settings.weekStart());
    const QString dayDataFile = dayDataPath(resolveDataFolder(settings, programFolder));
    // Pages of an empty calendar would pass for the user's.
    const DayDataReadResult loaded = loadDayData(model, dayDataFile);
    if (loaded.file == DayDataReadResult::File::Unreadable) {
        err << QStringLiteral("piko: 「%1」を読み込めません: %2")
                   .arg(QDir::toNativeSeparators(dayDataFile), loaded.errorString)
            << Qt::endl;
        return 1;
    }
    HolidayClass holidays(programFolder, messenger);

    const MonthRange range = parsed.rangeGiven
        ? monthsOfPages(model.period(), perPage, static_cast<int>(parsed.firstPage), static_cast<int>(parsed.lastPage))
        : allMonths(model.period());
    const std::unique_ptr<DrawingSurface> surface
        = makeSurface(parsed.file, paper, parsed.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, dpi);
    if (surface->failed()) {
        err << surface->errorString() << Qt::endl;
        surface->killDoc();
        return 1;
    }
    PageRenderer renderer(settings, model, holidays, messenger);
    KoyomiNotes notes;
    renderer.setKoyomiNotes(&notes);
    const PageParameters params = pageParametersFor(settings, *surface);
    const PrintJobResult result = printPages(*surface, renderer, params, range, perPage, messenger);
    for (const QString &line : notes.lines())
        err << line << Qt::endl;
    return result.printed ? 0 : 1;
}

} // namespace PrintCommand
