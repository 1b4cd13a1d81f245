#pragma once

#include "core/base/json.h"
#include "core/base/postid.h"
#include "core/query/querybuilder.h"
#include "ui/listsservice.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The line under a list page's title: the count and " عنوان", then
// " · ساخته " and the owner when the answer names one (even an empty one),
// then " · ", the save count and " ذخیره" when it is above 0.
QString listHeaderLine(qint64 count, const std::optional<QString> &owner, qint64 saveCount);

// The page of one user list (UserListPage): its answer of
// "public-list-posts" under "list:" and the id (60 s), the owner test, the
// save button of visitors, the owner's removal and add panel. Every reload
// shows the spinner and builds the page's content anew.
class UserListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double listId READ listIdValue WRITE setListIdValue NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    // The refusal's message (or "لیست پیدا نشد").
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool saved READ saved NOTIFY changed)
    // The titles: maps of id, title, shownTitle, thumbnail, imdb.
    Q_PROPERTY(QVariantList posts READ posts NOTIFY changed)
    Q_PROPERTY(QVariantList postIds READ postIds NOTIFY changed)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)

public:
    enum Status { Loading, Failed, Refused, Ready };
    Q_ENUM(Status)

    explicit UserListState(QObject *parent = nullptr);

    // The signed-in user's id; the session's by default (tests replace it).
    static std::function<std::optional<qint64>()> viewerId;

    qint64 listId() const { return listId_; }
    void setListId(qint64 listId);
    double listIdValue() const { return double(listId_); }
    void setListIdValue(double listId) { setListId(qint64(listId)); }
    Status status() const;
    QString message() const;
    QString title() const;
    QString headerLine() const;
    QString description() const;
    bool isOwner() const;
    bool saved() const;
    QVariantList posts() const;
    QVariantList postIds() const;
    bool editing() const { return editing_; }
    void setEditing(bool editing);
    QueryBuilder *query() const { return query_.get(); }

    // Drops "list:<id>" and loads it again, through the spinner.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleSave();
    QCoro::Task<> toggleSaved();
    Q_INVOKABLE void remove(double postId);
    QCoro::Task<> removePost(PostId postId);

signals:
    void changed();
    void editingChanged();

private:
    void makeQuery();
    const Json &answer() const;
    std::vector<ListPost> readPosts() const;

    qint64 listId_ = 0;
    bool editing_ = false;
    bool saving_ = false;
    std::unique_ptr<QueryBuilder> query_;
};

} // namespace velmora
