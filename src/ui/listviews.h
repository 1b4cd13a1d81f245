#pragma once

#include "core/base/json.h"
#include "core/query/querybuilder.h"
#include "ui/listsservice.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace velmora {

// A list as the list views carry it in QML: a map of "id", "title",
// "description" and "owner" ("" when absent), "count", "thumbnails",
// "saveCount" and "isSaved".
QVariantMap publicListToMap(const PublicList &list);
PublicList publicListFromMap(const QVariantMap &map);
// The list written back in the service's own keys, so that PublicList::fromJson
// reads it as it was.
Json publicListToJson(const PublicList &list);

// The picture cells of a list card's tile: no cells without thumbnails, one
// cell for one thumbnail (it fills the tile), else four cells, the first
// thumbnails in order and empty texts for the cells without one.
QStringList thumbnailCells(const QStringList &thumbnails);
// The count with " عنوان", then " · " and the owner when there is one.
QString listCountLine(qint64 count, const std::optional<QString> &owner);

// The rules of the list views for QML: ListRules.thumbnailCells(…) and so on.
class ListRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QStringList thumbnailCells(const QStringList &thumbnails);
    Q_INVOKABLE static QString countLine(double count, const QString &owner);
    // Whether the user may add a title to a list; a guest gets the toast
    // "برای افزودن به لیست ابتدا وارد شوید" instead.
    Q_INVOKABLE static bool mayAddToList();
};

// The list form: creating a list (no list given) or editing one's title and
// description. The save button follows canSubmit (a trimmed title of at least
// two characters) and busy; saved() is emitted after the service took it.
class ListFormState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The list to edit (a map of publicListToMap); anything else creates.
    Q_PROPERTY(QVariant list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY listChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY listChanged)
    Q_PROPERTY(QString subheading READ subheading NOTIFY listChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY listChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit ListFormState(QObject *parent = nullptr);

    QVariant list() const;
    void setList(const QVariant &list);
    bool editing() const { return editing_.has_value(); }
    QString heading() const;
    QString subheading() const;
    QString submitLabel() const;
    QString title() const { return title_; }
    void setTitle(const QString &title);
    QString description() const { return description_; }
    void setDescription(const QString &description);
    bool canSubmit() const;
    bool busy() const { return busy_; }

    // Sends the form; ignored while busy or while the title is too short.
    Q_INVOKABLE void submit();
    // The same, awaitable: true when the service took it.
    QCoro::Task<bool> save();

signals:
    void listChanged();
    void changed();
    void saved();

private:
    std::optional<PublicList> editing_;
    QString title_;
    QString description_;
    bool busy_ = false;
};

// The add-to-list dialog: the user's own lists (fetched when the dialog
// starts and again after a list was made from it) and adding the title to
// one of them; added() is emitted when the service took it.
class AddToListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double postId READ postIdValue WRITE setPostIdValue NOTIFY postIdChanged)
    // The lists of the last finished fetch (maps of publicListToMap).
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    explicit AddToListState(QObject *parent = nullptr);

    qint64 postId() const { return postId_; }
    void setPostId(qint64 postId);
    double postIdValue() const { return double(postId_); }
    void setPostIdValue(double postId) { setPostId(qint64(postId)); }
    QVariantList lists() const;
    bool loading() const { return loading_; }

    // Fetches the user's lists (joining a fetch of "my-lists" that runs).
    Q_INVOKABLE void reload();
    QCoro::Task<> load();
    Q_INVOKABLE void add(qint64 listId);
    QCoro::Task<bool> addTo(qint64 listId);

signals:
    void postIdChanged();
    void changed();
    void added();

private:
    qint64 postId_ = 0;
    std::vector<PublicList> lists_;
    bool loading_ = false;
    int sequence_ = 0;
};

// The public lists that hold a title ("related-lists"), through the query
// cache under "related-lists:" and the id (60 s). Nothing is asked while the
// service has no such route; `lists` is empty while loading, after a failure
// and when no list holds the title.
class RelatedListsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double postId READ postIdValue WRITE setPostIdValue NOTIFY postIdChanged)
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)
    Q_PROPERTY(bool hasRoute READ hasRoute NOTIFY changed)

public:
    explicit RelatedListsState(QObject *parent = nullptr);

    qint64 postId() const { return postId_; }
    void setPostId(qint64 postId);
    double postIdValue() const { return double(postId_); }
    void setPostIdValue(double postId) { setPostId(qint64(postId)); }
    QVariantList lists() const;
    bool hasRoute() const { return hasRoute_; }
    QueryBuilder *query() const { return query_.get(); }

    static QString cacheKey(qint64 postId);

signals:
    void postIdChanged();
    void changed();

private:
    qint64 postId_ = 0;
    bool hasRoute_ = false;
    std::unique_ptr<QueryBuilder> query_;
};

} // namespace velmora
