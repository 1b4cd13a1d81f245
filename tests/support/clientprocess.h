#pragma once
// Running the real client in a test: a folder of its own for everything it
// keeps, on the offscreen platform.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace velmora::testing {

// The environment of a client whose home, data ("data"), cache, settings,
// runtime and temporary folders lie in the folder; the cache, settings,
// runtime and temporary folders are made (the data folder is left to the
// caller). No start click or screenshot is inherited.
inline QProcessEnvironment clientEnvironment(const QString &home)
{
    for (const char *sub : {"cache", "config", "runtime", "tmp"})
        QDir().mkpath(home + u'/' + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("VELMORA_START_CLICKS"));
    env.remove(QStringLiteral("VELMORA_SCREENSHOT"));
    return env;
}

} // namespace velmora::testing
