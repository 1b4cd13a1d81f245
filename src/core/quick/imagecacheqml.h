#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The image cache for QML, the singleton ImageCache of Velmora.Core:
// ImageCache.source(url) is the image source of a picture URL (served by
// the "netimage" provider), ImageCache.clear() empties the cache.
class ImageCacheQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ImageCache)
    QML_SINGLETON

public:
    static ImageCacheQml *create(QQmlEngine *, QJSEngine *);

    // The image source of a picture URL; empty for an empty URL.
    Q_INVOKABLE QUrl source(const QString &url) const;
    // Empties the cache without waiting.
    Q_INVOKABLE void clear() const;

private:
    using QObject::QObject;
};

} // namespace velmora
