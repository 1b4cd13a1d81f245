/*
 * Backs the QML singleton with one process-wide object that forwards to the image cache.
 */
#include "core/quick/imagecacheqml.h"

#include "core/base/tasks.h"
#include "core/net/imagecache.h"

#include <QJSEngine>

namespace velmora {

ImageCacheQml *ImageCacheQml::create(QQmlEngine *, QJSEngine *)
{
    static ImageCacheQml *cache = new ImageCacheQml;
    // Otherwise a QML engine would delete the object at its teardown, leaving the static pointer
    // dangling.
    QJSEngine::setObjectOwnership(cache, QJSEngine::CppOwnership);
    return cache;
}

QUrl ImageCacheQml::source(const QString &url) const
{
    return url.isEmpty() ? QUrl() : NetImage{url}.source();
}

void ImageCacheQml::clear() const
{
    spawn(ImageDiskCache::clear());
}

} // namespace velmora
