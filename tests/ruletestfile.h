// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QTemporaryDir>

// Rule files for the holiday tests, written as Windows writes them: CP932, CR LF.
inline QByteArray toCp932(const QString &text)
{
    QStringEncoder encoder("windows-31j");
    QByteArray bytes = encoder.encode(text);
    return bytes;
}

inline QString writeRuleBytes(
    const QTemporaryDir &dir, const QByteArray &bytes, const QString &name = QStringLiteral("Holiday.ini"))
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

inline QString writeRuleFile(
    const QTemporaryDir &dir, const QString &text, const QString &name = QStringLiteral("Holiday.ini"))
{
    QString crlf = text;
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return writeRuleBytes(dir, toCp932(crlf), name);
}

inline QString sourceDir()
{
    return qEnvironmentVariable("PIKO_SOURCE_DIR");
}

inline QString shippedRuleFile()
{
    return sourceDir() + QStringLiteral("/data/Holiday.ini");
}
