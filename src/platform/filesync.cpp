/*
 * Wraps the system calls that flush a file and rename it over another, turning their error codes
 * into texts, where empty means success.
 */
#include "platform/filesync.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include "win32api.h"

#include <QDir>

#include <io.h>
#else
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velmora::platform {

QString syncFileData(int handle)
{
    // QFile::handle() gives -1 for a file that is not open; that returns empty, the same as
    // success.
    if (handle < 0)
        return {};
#ifdef Q_OS_WIN
    if (::_commit(handle) == 0)
        return {};
#else
    // Flushes the data and only the metadata needed to read it back.
    if (::fdatasync(handle) == 0)
        return {};
#endif
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    const unsigned long error =
        win32::replaceFile(QDir::toNativeSeparators(from).toStdWString(), QDir::toNativeSeparators(to).toStdWString());
    return error == 0 ? QString() : QStringLiteral("error %1").arg(error);
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

} // namespace velmora::platform
