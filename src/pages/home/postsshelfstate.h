#pragma once

#include "core/boot/seams.h"
#include "core/query/querybuilder.h"
#include "pages/home/postarraymodel.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// A posts shelf of the home page: the query of its address (cached, the disk
// copy first) and what it shows.
class PostsShelfState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QAbstractListModel *posts READ posts CONSTANT)

public:
    // Hidden: nothing (failed, or no posts); Loading: placeholders; Shown: the posts.
    enum Mode { Hidden, Loading, Shown };
    Q_ENUM(Mode)

    explicit PostsShelfState(QObject *parent = nullptr);

    void setSession(SessionLink *session) { session_ = session; }
    QString address() const { return address_; }
    void setAddress(const QString &address);
    Mode mode() const { return mode_; }
    QAbstractListModel *posts() { return &posts_; }
    PostArrayModel &postModel() { return posts_; }
    QueryBuilder *query() const { return query_; }

signals:
    void addressChanged();
    void modeChanged();

private:
    void update();

    QString address_;
    Mode mode_ = Loading;
    PostArrayModel posts_;
    QPointer<SessionLink> session_;
    QueryBuilder *query_ = nullptr;
};

} // namespace velmora
