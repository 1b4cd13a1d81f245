/*
 * Makes the core's objects, enumerations and list types known to QML, and backs the image
 * functions that QML calls. Type registration happens once per process, whereas the image provider
 * belongs to a single engine, so installImageProvider is needed for each engine that shows these
 * images.
 */
#include "core/quick/coreqml.h"

#include "core/net/imagecache.h"
#include "core/links/linkenums.h"
#include "core/links/mediaactions.h"
#include "core/quick/netimageprovider.h"
#include "core/query/pagedlist.h"
#include "core/query/postlist.h"
#include "core/base/tasks.h"

#include <QQmlEngine>

namespace velmora {

QUrl ImageCacheQml::source(const QString &url) const
{
    return url.isEmpty() ? QUrl() : NetImage{url}.source();
}

void ImageCacheQml::clear() const
{
    // The task is handed to spawn and not awaited, so the cache may still hold files when this
    // returns.
    spawn(ImageDiskCache::clear());
}

void registerCoreQmlTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char *uri = "Velmora.Core";
    qmlRegisterSingletonInstance(uri, 1, 0, "MediaActions", MediaActions::instance());
    // Static because QML keeps using the registered object after this function returns.
    static ImageCacheQml imageCache;
    qmlRegisterSingletonInstance(uri, 1, 0, "ImageCache", &imageCache);
    qmlRegisterUncreatableMetaObject(linkenums::staticMetaObject, uri, 1, 0, "Links",
                                     QStringLiteral("Links holds enumerations only"));
    qmlRegisterUncreatableType<PagedList>(uri, 1, 0, "PagedList", QStringLiteral("made by the page that owns the list"));
    qmlRegisterUncreatableType<PostList>(uri, 1, 0, "PostList", QStringLiteral("made by the page that owns the list"));
    qmlRegisterUncreatableMetaObject(postroles::staticMetaObject, uri, 1, 0, "PostRoles",
                                     QStringLiteral("PostRoles holds the roles of post lists only"));
}

void installImageProvider(QQmlEngine *engine)
{
    // The engine takes ownership of the provider and deletes it.
    engine->addImageProvider(NetImage::providerId, new NetImageProvider);
}

} // namespace velmora
