// The Windows back-end of the stack trace, through the Win32 layer: the
// return addresses with their module and offset (no symbols are shipped).
#include "platform/stacktrace.h"

#include "win32api.h"

#include <QStringList>

namespace velmora::platform {

std::vector<void *> captureStack(int skip)
{
    return win32::captureStack(unsigned(skip + 1), 64);
}

QString describeStack(const std::vector<void *> &frames)
{
    QStringList lines;
    for (size_t i = 0; i < frames.size(); ++i)
        lines << QStringLiteral("#%1 %2").arg(i).arg(QString::fromStdWString(win32::describeAddress(frames[i])));
    return lines.join(u'\n');
}

} // namespace velmora::platform
