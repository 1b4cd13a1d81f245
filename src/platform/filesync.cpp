#include "platform/filesync.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velmora::platform {

QString syncFileData(int handle)
{
    if (handle < 0)
        return {};
#ifdef Q_OS_WIN
    if (::_commit(handle) == 0)
        return {};
#else
    if (::fdatasync(handle) == 0)
        return {};
#endif
    return QString::fromLocal8Bit(std::strerror(errno));
}

void startWriteBack(int handle)
{
#if defined(Q_OS_LINUX)
    // Over the whole file: the system visits only the pages that changed.
    if (handle >= 0)
        ::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(handle);
#endif
}

} // namespace velmora::platform
