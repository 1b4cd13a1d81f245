#pragma once

#include <QObject>
#include <QUrl>

class QQmlEngine;

namespace velmora {

// What QML reads of the core: the singletons "MediaActions" and "ImageCache",
// the enumerations "Links" (SubdubGroup, LinkMode, LinkAccess), the paged
// lists "PagedList" and "PostList" and the roles of post lists "PostRoles" in
// the module "Velmora.Core" 1.0, and the image provider of NetImage.
void registerCoreQmlTypes();
void installImageProvider(QQmlEngine *engine);

// The QML face of the image cache.
class ImageCacheQml : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // The image source of a picture URL; empty for an empty URL.
    Q_INVOKABLE QUrl source(const QString &url) const;
    // Empties the cache without waiting.
    Q_INVOKABLE void clear() const;
};

} // namespace velmora
