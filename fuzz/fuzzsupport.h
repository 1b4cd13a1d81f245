#pragma once

// What every fuzz target shares: the application object (event loops for the
// awaited code) and ways to turn the input into texts.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace velmora::fuzzing {

inline void startApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void)app;
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString textOf(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits the input at the first bytes 0x00: the parts of a target that reads several texts.
inline QList<QByteArray> partsOf(const uint8_t *data, size_t size, int count)
{
    const QList<QByteArray> pieces = bytesOf(data, size).split('\0');
    QList<QByteArray> parts = pieces.mid(0, count);
    for (qsizetype i = count; i < pieces.size(); ++i)
        parts.last() += '\0' + pieces[i];
    while (parts.size() < count)
        parts.append(QByteArray());
    return parts;
}

// A check of the target failed: libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what)
{
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
}

} // namespace velmora::fuzzing
