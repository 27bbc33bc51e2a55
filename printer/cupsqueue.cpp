// SPDX-License-Identifier: MIT
#include "printer/cupsqueue.h"

#include <QFile>
#include <QSizeF>
#include <QStringList>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace CupsQueue {

namespace {
// libcups brings some twenty libraries (TLS, Kerberos, DNS-SD) whose loading
// would weigh on every start of the window; it is opened at the first
// question to the scheduler instead.
#define PIKO_CUPS_FUNCTIONS(F)                                                                                         \
    F(cupsAddOption)                                                                                                   \
    F(cupsCancelJob2)                                                                                                  \
    F(cupsDoRequest)                                                                                                   \
    F(cupsEncryption)                                                                                                  \
    F(cupsFreeDests)                                                                                                   \
    F(cupsFreeOptions)                                                                                                 \
    F(cupsGetDest)                                                                                                     \
    F(cupsGetDests2)                                                                                                   \
    F(cupsGetOption)                                                                                                   \
    F(cupsLastError)                                                                                                   \
    F(cupsLastErrorString)                                                                                             \
    F(cupsPrintFile2)                                                                                                  \
    F(cupsServer)                                                                                                      \
    F(cupsUser)                                                                                                        \
    F(httpAssembleURIf)                                                                                                \
    F(httpClose)                                                                                                       \
    F(httpConnect2)                                                                                                    \
    F(httpError)                                                                                                       \
    F(httpSetTimeout)                                                                                                  \
    F(ippAddInteger)                                                                                                   \
    F(ippAddString)                                                                                                    \
    F(ippAddStrings)                                                                                                   \
    F(ippDelete)                                                                                                       \
    F(ippFindAttribute)                                                                                                \
    F(ippGetBoolean)                                                                                                   \
    F(ippGetCount)                                                                                                     \
    F(ippGetInteger)                                                                                                   \
    F(ippGetString)                                                                                                    \
    F(ippNewRequest)                                                                                                   \
    F(ippPort)

struct Cups
{
#define PIKO_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    PIKO_CUPS_FUNCTIONS(PIKO_CUPS_POINTER)
#undef PIKO_CUPS_POINTER
};

constexpr const char *cupsLibraryName = "libcups.so.2";

// Null when the library or one of its functions is missing.
const Cups *cups()
{
    static const std::optional<Cups> library = []() -> std::optional<Cups> {
        void *handle = dlopen(cupsLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return std::nullopt;
        Cups functions;
        bool complete = true;
        const auto take = [&](auto &slot, const char *name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
            complete = complete && slot;
        };
#define PIKO_CUPS_TAKE(name) take(functions.name, #name);
        PIKO_CUPS_FUNCTIONS(PIKO_CUPS_TAKE)
#undef PIKO_CUPS_TAKE
        if (!complete) {
            dlclose(handle);
            return std::nullopt;
        }
        return functions;
    }();
    return library ? &*library : nullptr;
}
#undef PIKO_CUPS_FUNCTIONS

QString missingLibrary()
{
    return QStringLiteral("CUPS のライブラリ (%1) を読み込めません。").arg(QString::fromLatin1(cupsLibraryName));
}

struct IppDeleter
{
    void operator()(ipp_t *ipp) const { cups()->ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

constexpr double defaultTimeoutSeconds = 5.0;

// A few seconds; PIKO_CUPS_TIMEOUT gives more to a scheduler far away.
double timeoutSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("PIKO_CUPS_TIMEOUT").toDouble(&ok);
    return ok && seconds > 0 && seconds <= 3600 ? seconds : defaultTimeoutSeconds;
}

QString server()
{
    return QString::fromUtf8(cups()->cupsServer());
}

QString silentScheduler()
{
    return QStringLiteral(
        "プリンタの管理プログラムが応答しません\nCUPS のスケジューラー (%1) が %2 秒のうちに答えませんでした。")
        .arg(server())
        .arg(timeoutSeconds());
}

// One connection to the scheduler for the questions of one operation. libcups
// waits without end on a scheduler that takes a connection and says nothing;
// here connecting, and every read and write after it, gives up after the
// timeout.
class Connection
{
public:
    Connection()
    {
        const double seconds = timeoutSeconds();
        errno = 0;
        m_http = cups()->httpConnect2(cups()->cupsServer(), cups()->ippPort(), nullptr, AF_UNSPEC,
            cups()->cupsEncryption(), 1, static_cast<int>(seconds * 1000), nullptr);
        if (!m_http) {
            const int reason = errno;
            m_connectTimedOut = reason == ETIMEDOUT;
            m_problem = m_connectTimedOut ? silentScheduler()
                                          : QStringLiteral("CUPS のスケジューラー (%1) に接続できません: %2")
                                                .arg(server(), QString::fromLocal8Bit(std::strerror(reason)));
            return;
        }
        cups()->httpSetTimeout(m_http, seconds, nullptr, nullptr);
    }
    ~Connection()
    {
        if (m_http)
            cups()->httpClose(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_http != nullptr; }
    http_t *http() const { return m_http; }

    // Why the last question failed: the scheduler's silence, the lost
    // connection, or what the scheduler said.
    QString lastError() const
    {
        if (!m_http)
            return m_problem;
        if (cups()->httpError(m_http) == ETIMEDOUT)
            return silentScheduler();
        // Without an answer libcups has only the socket's errno to give.
        if (cups()->cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
            || cups()->cupsLastError() == IPP_STATUS_ERROR_INTERNAL)
            return QStringLiteral("CUPS のスケジューラー (%1) に接続できません: %2")
                .arg(server(), QString::fromUtf8(cups()->cupsLastErrorString()));
        return QString::fromUtf8(cups()->cupsLastErrorString());
    }
    // The scheduler did not answer in time.
    bool timedOut() const { return m_http ? cups()->httpError(m_http) == ETIMEDOUT : m_connectTimedOut; }

private:
    http_t *m_http = nullptr;
    bool m_connectTimedOut = false;
    QString m_problem;
};

bool isFailure(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The scheduler's name of the queue: an lpoptions instance is the client's own.
QByteArray printerPart(const QString &queue)
{
    return queue.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// What lpoptions names after the slash; null for a queue's own name, empty
// (and so no instance) for a name that ends in the slash.
QByteArray instancePart(const QString &queue)
{
    if (!queue.contains(QLatin1Char('/')))
        return {};
    const QByteArray instance = queue.section(QLatin1Char('/'), 1).toUtf8();
    return instance.isNull() ? QByteArray("") : instance;
}

QByteArray printerUri(const QByteArray &printer)
{
    char uri[HTTP_MAX_URI];
    cups()->httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups()->ippPort(),
        "/printers/%s", printer.constData());
    return uri;
}

ipp_t *newRequest(ipp_op_t operation, const QByteArray &printer, const std::initializer_list<const char *> &wanted)
{
    ipp_t *request = cups()->ippNewRequest(operation);
    cups()->ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(printer).constData());
    cups()->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups()->cupsUser());
    cups()->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        static_cast<int>(wanted.size()), nullptr, wanted.begin());
    return request;
}

QString textOf(ipp_t *response, const char *name)
{
    ipp_attribute_t *attribute = cups()->ippFindAttribute(response, name, IPP_TAG_ZERO);
    return attribute ? QString::fromUtf8(cups()->ippGetString(attribute, 0, nullptr)) : QString();
}

QStringList keywordsOf(ipp_t *response, const char *name)
{
    QStringList keywords;
    if (ipp_attribute_t *attribute = cups()->ippFindAttribute(response, name, IPP_TAG_KEYWORD)) {
        for (int i = 0; i < cups()->ippGetCount(attribute); ++i)
            keywords << QString::fromUtf8(cups()->ippGetString(attribute, i, nullptr));
    }
    return keywords;
}

QString withDetail(const QString &sentence, const QString &detail)
{
    return detail.isEmpty() ? sentence : sentence + QLatin1Char('\n') + detail;
}

QString stoppedReason(const QString &queue, const QString &message)
{
    return withDetail(QStringLiteral("プリンタ「%1」は停止しています。").arg(queue), message);
}

// The PPD name of the paper (where B5 is the JIS size), as the queues know them.
QByteArray mediaOf(const QPageSize &paper)
{
    if (paper.id() == QPageSize::Custom) {
        const QSizeF points = paper.size(QPageSize::Point);
        return QStringLiteral("Custom.%1x%2").arg(qRound(points.width())).arg(qRound(points.height())).toUtf8();
    }
    return paper.key().toUtf8();
}

// What became of the job just after the scheduler took it: empty while it
// waits or prints, the reason once it is stopped, cancelled or aborted.
QString jobProblem(const Connection &connection, const QString &queue, const QByteArray &printer, int job)
{
    ipp_t *request = newRequest(
        IPP_OP_GET_JOB_ATTRIBUTES, printer, { "job-state", "job-state-reasons", "job-printer-state-message" });
    cups()->ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    const Ipp response(cups()->cupsDoRequest(connection.http(), request, "/"));
    // A job the scheduler took and cannot tell about now is still its job.
    if (!response || isFailure(cups()->cupsLastError()))
        return {};
    ipp_attribute_t *stateAttribute = cups()->ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    const int state = stateAttribute ? cups()->ippGetInteger(stateAttribute, 0) : IPP_JSTATE_PENDING;
    if (state < IPP_JSTATE_STOPPED || state == IPP_JSTATE_COMPLETED)
        return {};
    const QString sentence = state == IPP_JSTATE_STOPPED
        ? QStringLiteral("プリンタ「%1」の印刷ジョブ %2 は止められました。")
        : (state == IPP_JSTATE_CANCELED ? QStringLiteral("プリンタ「%1」の印刷ジョブ %2 は取り消されました。")
                                        : QStringLiteral("プリンタ「%1」の印刷ジョブ %2 は中止されました。"));
    QStringList details = keywordsOf(response.get(), "job-state-reasons");
    const QString message = textOf(response.get(), "job-printer-state-message");
    if (!message.isEmpty())
        details << message;
    return withDetail(sentence.arg(queue).arg(job), details.join(QLatin1Char('\n')));
}

// Asks the scheduler the one thing every scheduler answers, its default
// queue, so a scheduler that says nothing costs one timeout, not one per
// question that libcups asks on its own.
QString unanswered(const Connection &connection)
{
    if (!connection.isOpen())
        return connection.lastError();
    ipp_t *request = cups()->ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    cups()->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups()->cupsUser());
    const Ipp response(cups()->cupsDoRequest(connection.http(), request, "/"));
    return response ? QString() : connection.lastError();
}

// The program lays the pages out on its paper and turns them itself.
bool isLaidOutHere(const QByteArray &option)
{
    for (const char *own : { "media", "media-col", "PageSize", "PageRegion", "orientation-requested", "landscape" }) {
        if (option.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

using Options = QList<std::pair<QByteArray, QByteArray>>;

// The options the client's lpoptions give the queue or its instance, which lp
// sends with a job too; none when the scheduler has no such queue or the
// client no such instance, so "queue/anything" never prints on the queue.
std::optional<Options> destinationOptions(const Connection &connection, const QString &queue)
{
    cups_dest_t *dests = nullptr;
    const int count = cups()->cupsGetDests2(connection.http(), &dests);
    const QByteArray instance = instancePart(queue);
    const cups_dest_t *dest = cups()->cupsGetDest(
        printerPart(queue).constData(), instance.isNull() ? nullptr : instance.constData(), count, dests);
    std::optional<Options> options;
    if (dest) {
        options.emplace();
        for (int i = 0; i < dest->num_options; ++i) {
            if (!isLaidOutHere(dest->options[i].name))
                options->append(std::pair { QByteArray(dest->options[i].name), QByteArray(dest->options[i].value) });
        }
    }
    cups()->cupsFreeDests(count, dests);
    return options;
}

QString cannotAskAbout(const Connection &connection, const QString &queue)
{
    return connection.timedOut()
        ? connection.lastError()
        : withDetail(
            QStringLiteral("プリンタ「%1」の状態を CUPS に問い合わせられません。").arg(queue), connection.lastError());
}

State stateOn(const Connection &connection, const QString &queue)
{
    State state;
    if (!connection.isOpen()) {
        state.problem = cannotAskAbout(connection, queue);
        return state;
    }
    const QByteArray printer = printerPart(queue);
    ipp_t *request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, printer,
        { "printer-info", "printer-state", "printer-state-message", "printer-is-accepting-jobs" });
    const Ipp response(cups()->cupsDoRequest(connection.http(), request, "/"));
    const ipp_status_t status = cups()->cupsLastError();
    if (printer.isEmpty() || status == IPP_STATUS_ERROR_NOT_FOUND) {
        state.problem = QStringLiteral("プリンタ「%1」がありません。").arg(queue);
        return state;
    }
    if (!response || isFailure(status)) {
        state.problem = cannotAskAbout(connection, queue);
        return state;
    }
    if (!instancePart(queue).isNull() && !destinationOptions(connection, queue)) {
        state.problem = connection.timedOut() ? connection.lastError()
                                              : QStringLiteral("プリンタ「%1」がありません。").arg(queue);
        return state;
    }
    state.exists = true;
    state.description = textOf(response.get(), "printer-info");
    if (state.description.isEmpty())
        state.description = queue;
    ipp_attribute_t *printerState = cups()->ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    state.stopped = printerState && cups()->ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED;
    ipp_attribute_t *accepting = cups()->ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    state.acceptingJobs = accepting && cups()->ippGetBoolean(accepting, 0);
    state.message = textOf(response.get(), "printer-state-message");
    return state;
}
} // namespace

Reach reachScheduler()
{
    Reach reach;
    if (!cups()) {
        reach.problem = missingLibrary();
        return reach;
    }
    const Connection connection;
    reach.problem = unanswered(connection);
    reach.answers = reach.problem.isEmpty();
    reach.silent = connection.timedOut();
    return reach;
}

QList<Queue> queues(QString *problem)
{
    problem->clear();
    if (!cups()) {
        *problem = missingLibrary();
        return {};
    }
    const Connection connection;
    if (const QString silence = unanswered(connection); !silence.isEmpty()) {
        *problem = connection.timedOut()
            ? silence
            : withDetail(QStringLiteral("CUPS にプリンタの一覧を問い合わせられません。"), silence);
        return {};
    }
    cups_dest_t *dests = nullptr;
    const int count = cups()->cupsGetDests2(connection.http(), &dests);
    // A scheduler without queues answers "not found"; that is no failure.
    if (count == 0 && isFailure(cups()->cupsLastError()) && cups()->cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        *problem = connection.timedOut()
            ? connection.lastError()
            : withDetail(QStringLiteral("CUPS にプリンタの一覧を問い合わせられません。"), connection.lastError());
    QList<Queue> list;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        Queue queue;
        queue.name = QString::fromUtf8(dest.name);
        if (dest.instance)
            queue.name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
        queue.description = QString::fromUtf8(cups()->cupsGetOption("printer-info", dest.num_options, dest.options));
        if (queue.description.isEmpty())
            queue.description = queue.name;
        queue.isDefault = dest.is_default != 0;
        list << queue;
    }
    cups()->cupsFreeDests(count, dests);
    return list;
}

State stateOf(const QString &queue)
{
    if (!cups()) {
        State state;
        state.problem = missingLibrary();
        return state;
    }
    const Connection connection;
    return stateOn(connection, queue);
}

Submission submitPdf(const QString &queue, const QString &pdfFile, const QString &title, const QPageSize &paper)
{
    Submission result;
    if (!cups()) {
        result.reason = withDetail(QStringLiteral("プリンタ「%1」に印刷できません。").arg(queue), missingLibrary());
        return result;
    }
    const Connection connection;
    if (!connection.isOpen()) {
        result.reason = withDetail(
            QStringLiteral("プリンタ「%1」が印刷を受け付けませんでした。").arg(queue), connection.lastError());
        return result;
    }
    // A queue of the scheduler that the client's list leaves out still prints, without options.
    const std::optional<Options> chosen = destinationOptions(connection, queue);
    if (!chosen && (connection.timedOut() || !instancePart(queue).isNull())) {
        result.reason = connection.timedOut() ? connection.lastError()
                                              : QStringLiteral("プリンタ「%1」がありません。").arg(queue);
        return result;
    }
    const QByteArray printer = printerPart(queue);
    cups_option_t *options = nullptr;
    int optionCount = cups()->cupsAddOption("media", mediaOf(paper).constData(), 0, &options);
    for (const auto &[name, value] : chosen.value_or(Options()))
        optionCount = cups()->cupsAddOption(name.constData(), value.constData(), optionCount, &options);
    const int job = cups()->cupsPrintFile2(connection.http(), printer.constData(),
        QFile::encodeName(pdfFile).constData(), title.toUtf8().constData(), optionCount, options);
    cups()->cupsFreeOptions(optionCount, options);
    if (job == 0) {
        const QString reason = connection.lastError();
        if (connection.timedOut()) {
            result.reason = reason;
            return result;
        }
        // What the administrator gave as the reason for refusing, if anything.
        const State after = stateOn(connection, queue);
        QStringList details { reason };
        if (!after.message.isEmpty() && after.message != reason)
            details << after.message;
        result.reason = withDetail(
            QStringLiteral("プリンタ「%1」が印刷を受け付けませんでした。").arg(queue), details.join(QLatin1Char('\n')));
        return result;
    }
    result.jobId = job;

    result.reason = jobProblem(connection, queue, printer, job);
    if (result.reason.isEmpty()) {
        // A stopped printer takes jobs and keeps them until someone starts it.
        const State after = stateOn(connection, queue);
        if (after.stopped) {
            cups()->cupsCancelJob2(connection.http(), printer.constData(), job, 0);
            result.reason = stoppedReason(queue, after.message);
        }
    }
    result.accepted = result.reason.isEmpty();
    return result;
}

} // namespace CupsQueue
