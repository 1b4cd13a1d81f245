#include "core/applog.h"
#include "core/appinfo.h"
#include "core/imagecache.h"
#include "core/native.h"
#include "core/quick/coreqml.h"
#include "core/storage.h"
#include "core/tasks.h"

#include <velmora/settings.h>

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QStandardPaths>

#include <clocale>

#ifndef Q_OS_WIN
#include "platform/posix/posixnativechannel.h"
#endif

Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

using namespace velmora;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // libmpv refuses to start under a locale whose numbers are not C's.
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(settings::appVersion));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);

    appVersion = QGuiApplication::applicationVersion();
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    AppLog::init(support);
    storage = velmora::waitFor(Storage::open(support, &app));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    velmora::waitFor(ImageDiskCache::init(QDir(cache).filePath(QStringLiteral("images"))));
#ifndef Q_OS_WIN
    Native::setChannel(std::make_shared<platform::PosixNativeChannel>());
#endif
    registerCoreQmlTypes();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    installImageProvider(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    const int code = app.exec();
    velmora::waitFor(storage->flush());
    Native::setChannel(nullptr);
    return code;
}
