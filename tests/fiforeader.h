// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The reading end of a FIFO, on a thread of its own, so that a writer of
// more than the pipe holds is not kept waiting: it takes everything until
// the writer closes, or until finish() when no writer ever came (the FIFO
// was replaced, say). Opened without waiting, before any writer.
class FifoReader
{
public:
    explicit FifoReader(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~FifoReader() { finish(); }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Once the writer is done: everything it sent.
    QByteArray finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return m_bytes;
    }

    static bool make(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
    static bool isFifo(const QString &path)
    {
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

private:
    void run()
    {
        char buffer[65536];
        for (;;) {
            pollfd wanted = { m_fd, POLLIN, 0 };
            const int ready = ::poll(&wanted, 1, 50);
            if (ready > 0) {
                const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
                if (got > 0) {
                    m_bytes.append(buffer, got);
                    continue;
                }
                // Hung up: a writer came and closed.
                if (got == 0 && (wanted.revents & POLLHUP))
                    return;
                if (got < 0 && errno != EAGAIN && errno != EINTR)
                    return;
            } else if (m_stop) {
                return;
            }
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop = false;
    QByteArray m_bytes;
    std::thread m_thread;
};
