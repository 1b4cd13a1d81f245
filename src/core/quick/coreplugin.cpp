// The plugin of Velmora.Core. Besides registering the module's types it
// gives every engine that imports the module the image provider "netimage",
// so that ImageCache.source works in any view, test or tool.
#include "core/net/imagecache.h"
#include "core/quick/netimageprovider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

extern void qml_register_types_Velmora_Core();
Q_GHS_KEEP_REFERENCE(qml_register_types_Velmora_Core)

class Velmora_CorePlugin : public QQmlEngineExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)

public:
    explicit Velmora_CorePlugin(QObject *parent = nullptr) : QQmlEngineExtensionPlugin(parent)
    {
        volatile auto registration = &qml_register_types_Velmora_Core;
        Q_UNUSED(registration)
    }

    void initializeEngine(QQmlEngine *engine, const char *) override
    {
        if (!engine->imageProvider(velmora::NetImage::providerId))
            engine->addImageProvider(velmora::NetImage::providerId, new velmora::NetImageProvider);
    }
};

#include "coreplugin.moc"
