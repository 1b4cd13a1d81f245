// The posix back-end of the stack trace: glibc's backtrace with the names
// demangled.
#include "platform/stacktrace.h"

#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace velmora::platform {

std::vector<void *> captureStack(int skip)
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    // Entry 0 is this function itself, hence the one added: with skip 0 and 10 frames captured,
    // entries 1 to 9 are returned. The limit of 64 also counts the skipped frames.
    const int first = skip + 1;
    if (n <= first)
        return {};
    return std::vector<void *>(frames + first, frames + n);
}

QString describeStack(const std::vector<void *> &frames)
{
    if (frames.empty())
        return {};
    // The pointers and their strings lie in one allocated block, so a single free of the array
    // releases everything and the strings must not be freed one by one.
    std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames.data(), int(frames.size())), std::free);
    if (!symbols)
        return {};
    QStringList lines;
    for (size_t i = 0; i < frames.size(); ++i) {
        QString line = QString::fromLocal8Bit(symbols.get()[i]);
        // "binary(mangled+0x12) [0x...]": demangle the name when there is one.
        const qsizetype open = line.indexOf(u'('), plus = line.indexOf(u'+', open);
        // An empty name, as in "binary(+0x12)", fails this test and the line stays as it is.
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            std::unique_ptr<char, void (*)(void *)> demangled(
                abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
            // Names that are not mangled C++, such as "main", give a non-zero status and are kept
            // unchanged.
            if (status == 0 && demangled)
                line = line.left(open + 1) + QString::fromLatin1(demangled.get()) + line.mid(plus);
        }
        lines << QStringLiteral("#%1 %2").arg(i).arg(line);
    }
    return lines.join(u'\n');
}

} // namespace velmora::platform
