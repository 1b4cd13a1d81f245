#include "core/applog.h"
#include "core/appinfo.h"
#include "core/storage.h"
#include "core/tasks.h"

#include <velmora/settings.h>

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QStandardPaths>

#include <clocale>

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

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    const int code = app.exec();
    velmora::waitFor(storage->flush());
    return code;
}
