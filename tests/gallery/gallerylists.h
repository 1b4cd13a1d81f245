#pragma once

#include "core/query/postlist.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora::gallery {

// The lists the gallery shows: the demo service's posts, and lists that
// stay loading, come back empty or fail, for the grid's other states.
class GalleryLists : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The demo service's address, "http://127.0.0.1:<port>".
    Q_PROPERTY(QString service READ service CONSTANT)

public:
    using QObject::QObject;

    static void setService(const QString &base);
    static QString service();

    // The demo service's posts ("posts-list"), at most `limit` of them (0:
    // all); the first page is asked for at once.
    Q_INVOKABLE velmora::PostList *posts(int limit = 0);
    // A list whose first page never comes.
    Q_INVOKABLE velmora::PostList *stalled();
    // A list whose first page is empty and last.
    Q_INVOKABLE velmora::PostList *empty();
    // A list whose every page fails.
    Q_INVOKABLE velmora::PostList *failing();
};

} // namespace velmora::gallery
