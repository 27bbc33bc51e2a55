// SPDX-License-Identifier: MIT
#include "core/systemreason.h"

#include <cerrno>
#include <cstring>

QString systemReason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("ディスクがいっぱいです。");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限に達しました。");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます。");
    case EIO:
        return QStringLiteral("入出力エラーが起きました。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです。");
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込む権限がありません。");
    case ENOENT:
        return QStringLiteral("そのファイルやフォルダーはありません。");
    case ENOTDIR:
        return QStringLiteral("途中の名前がフォルダーではありません。");
    case EISDIR:
        return QStringLiteral("フォルダーです。");
    case ENAMETOOLONG:
        return QStringLiteral("名前が長すぎます。");
    case EPIPE:
        return QStringLiteral("読み取る側が閉じられました。");
    case ENXIO:
        return QStringLiteral("読み取る側がいません。");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}
