// SPDX-License-Identifier: MIT
#include "app/displaystart.h"

#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace {
QtMessageHandler previousHandler = nullptr;
QByteArray failureMessage;

[[noreturn]] void giveUp()
{
    std::fputs(failureMessage.constData(), stderr);
    std::fflush(stderr);
    ::_exit(1);
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The only fatal message while the application starts is Qt's own: no
    // platform plugin could start. Qt's warnings before it say why.
    if (type != QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    giveUp();
}

QString valueOf(const QStringList &arguments, const QString &option)
{
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == option || arguments[i] == QLatin1Char('-') + option)
            return arguments[i + 1];
    return {};
}

QString named(const char *variable)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QStringLiteral("%1 は設定されていません").arg(QLatin1String(variable))
                           : QStringLiteral("%1=%2").arg(QLatin1String(variable), value);
}
} // namespace

QString DisplayStart::displayNames(const QStringList &arguments)
{
    QString platforms = valueOf(arguments, QStringLiteral("-platform"));
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ? QStringLiteral("wayland;xcb")
                                                                                         : QStringLiteral("xcb");
    QStringList names;
    for (const QString &entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "xcb:option=value" names its plugin before the colon.
        const QString platform = entry.section(QLatin1Char(':'), 0, 0);
        QString name;
        if (platform == QLatin1String("xcb")) {
            const QString option = valueOf(arguments, QStringLiteral("-display"));
            name = option.isEmpty() ? named("DISPLAY") : QStringLiteral("-display ") + option;
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            name = named("WAYLAND_DISPLAY");
        } else {
            name = platform;
        }
        if (!names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

DisplayStart::DisplayStart(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    failureMessage = QStringLiteral("piko: ディスプレイに接続できません。(%1)\n").arg(displayNames(arguments)).toUtf8();
    previousHandler = qInstallMessageHandler(handleMessage);
    // A server that takes the connection and never answers holds the start
    // for ever; a display far away answers in well under the patience.
    m_watch = std::thread([this] {
        std::unique_lock lock(m_mutex);
        if (!m_started.wait_for(lock, patience, [this] { return m_done; }))
            giveUp();
    });
}

DisplayStart::~DisplayStart()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_started.notify_one();
    m_watch.join();
    qInstallMessageHandler(previousHandler);
}
