#pragma once
// Small helpers shared by the tests.

#include "core/base/applog.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace velmora::testing {

// The signing key the tests give the client and the fake service.
inline const QByteArray testKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The entries of the log that contain a text.
inline QStringList logLines(const QString &containing)
{
    QFile f(AppLog::filePath());
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.contains(containing))
            out << line;
    }
    return out;
}

} // namespace velmora::testing
