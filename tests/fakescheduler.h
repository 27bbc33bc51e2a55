// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A CUPS scheduler of the test's own on a Unix socket, on its own thread so
// that a client blocked on it cannot block it: one that takes connections and
// never says a word, or one that answers every request "not found", as a
// scheduler without queues does. Name socketPath() in CUPS_SERVER.
class FakeScheduler
{
public:
    enum class Kind { Mute, WithoutQueues };

    explicit FakeScheduler(Kind kind) : m_kind(kind)
    {
        if (!m_dir.isValid() || ::pipe(m_wake) != 0)
            return;
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        if (m_listener < 0 || path.size() >= int(sizeof address.sun_path))
            return;
        std::copy(path.begin(), path.end(), address.sun_path);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 64) != 0)
            return;
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeScheduler()
    {
        if (m_thread.joinable()) {
            const char stop = 's';
            [[maybe_unused]] const auto written = ::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        // Closing the connections lets a client still waiting on one go on.
        for (const auto &connection : m_connections)
            ::close(connection.first);
        for (const int fd : { m_listener, m_wake[0], m_wake[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    FakeScheduler(const FakeScheduler &) = delete;
    FakeScheduler &operator=(const FakeScheduler &) = delete;

    bool isListening() const { return m_thread.joinable(); }
    QString socketPath() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    // Connections taken so far.
    int connections() const { return m_accepted; }
    // Requests answered so far.
    int answers() const { return m_answered; }

private:
    void serve()
    {
        for (;;) {
            std::vector<pollfd> watched { { m_wake[0], POLLIN, 0 }, { m_listener, POLLIN, 0 } };
            for (const auto &connection : m_connections)
                watched.push_back({ connection.first, POLLIN, 0 });
            if (::poll(watched.data(), watched.size(), -1) < 0)
                continue;
            if (watched[0].revents)
                return;
            if (watched[1].revents & POLLIN) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client >= 0) {
                    m_connections[client];
                    ++m_accepted;
                }
            }
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (watched[i].revents)
                    read(watched[i].fd);
            }
        }
    }

    void read(int client)
    {
        char chunk[65536];
        const ssize_t got = ::read(client, chunk, sizeof chunk);
        if (got <= 0) {
            ::close(client);
            m_connections.erase(client);
            return;
        }
        if (m_kind == Kind::Mute)
            return;
        QByteArray &pending = m_connections[client];
        pending.append(chunk, got);
        while (answerOne(client, pending)) { }
    }

    // Answers the first whole request in pending, if there is one.
    bool answerOne(int client, QByteArray &pending)
    {
        const qsizetype headerEnd = pending.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        const QByteArray header = pending.left(headerEnd).toLower();
        qsizetype length = 0;
        const qsizetype field = header.indexOf("content-length:");
        if (field >= 0)
            length = header.mid(field + 15, header.indexOf('\r', field) - field - 15).trimmed().toLongLong();
        if (header.contains("expect: 100-continue") && !header.contains("x-continued")) {
            send(client, "HTTP/1.1 100 Continue\r\n\r\n");
            // Said once per request.
            pending.insert(headerEnd, "\r\nx-continued: 1");
            return answerOne(client, pending);
        }
        const qsizetype bodyStart = pending.indexOf("\r\n\r\n") + 4;
        if (pending.size() < bodyStart + length)
            return false;
        const QByteArray body = pending.mid(bodyStart, length);
        pending.remove(0, bodyStart + length);

        // IPP 2.0, client-error-not-found, the request's own id, and the two
        // attributes every answer carries.
        QByteArray ipp = QByteArray::fromHex("02000406");
        ipp += body.size() >= 8 ? body.mid(4, 4) : QByteArray(4, '\0');
        ipp += '\x01';
        appendAttribute(ipp, '\x47', "attributes-charset", "utf-8");
        appendAttribute(ipp, '\x48', "attributes-natural-language", "en");
        ipp += '\x03';
        send(client,
            "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(ipp.size())
                + "\r\n\r\n" + ipp);
        ++m_answered;
        return true;
    }

    static void appendAttribute(QByteArray &ipp, char tag, const QByteArray &name, const QByteArray &value)
    {
        const auto appendSized = [&ipp](const QByteArray &text) {
            ipp += char(text.size() >> 8);
            ipp += char(text.size() & 0xff);
            ipp += text;
        };
        ipp += tag;
        appendSized(name);
        appendSized(value);
    }

    static void send(int client, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(client, bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n <= 0)
                return;
            sent += n;
        }
    }

    Kind m_kind;
    QTemporaryDir m_dir;
    int m_listener = -1;
    int m_wake[2] = { -1, -1 };
    std::map<int, QByteArray> m_connections;
    std::atomic<int> m_accepted = 0;
    std::atomic<int> m_answered = 0;
    std::thread m_thread;
};

// Names a scheduler in CUPS_SERVER, and the seconds PIKO_CUPS_TIMEOUT gives
// each question, for its lifetime; what was there before comes back after.
// libcups reads the name once per thread: it holds for the questions asked
// aside, each on a thread of its own.
class CupsServerNamed
{
public:
    CupsServerNamed(const QString &socket, const QByteArray &timeoutSeconds)
        : m_server(qgetenv("CUPS_SERVER")), m_timeout(qgetenv("PIKO_CUPS_TIMEOUT")),
          m_hadServer(qEnvironmentVariableIsSet("CUPS_SERVER")),
          m_hadTimeout(qEnvironmentVariableIsSet("PIKO_CUPS_TIMEOUT"))
    {
        qputenv("CUPS_SERVER", QFile::encodeName(socket));
        qputenv("PIKO_CUPS_TIMEOUT", timeoutSeconds);
    }
    ~CupsServerNamed()
    {
        restore("CUPS_SERVER", m_hadServer, m_server);
        restore("PIKO_CUPS_TIMEOUT", m_hadTimeout, m_timeout);
    }
    CupsServerNamed(const CupsServerNamed &) = delete;
    CupsServerNamed &operator=(const CupsServerNamed &) = delete;

private:
    static void restore(const char *name, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QByteArray m_server;
    QByteArray m_timeout;
    bool m_hadServer;
    bool m_hadTimeout;
};
