#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/query/querybuilder.h"
#include "pages/home/herostate.h"
#include "pages/home/postarraymodel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The hero of the home page: the popular posts (cached, the disk copy
// first), the carousel over them while there are any, and the shown post.
class HomeHeroState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(velmora::HeroState *carousel READ carousel CONSTANT)
    Q_PROPERTY(QAbstractListModel *posts READ posts CONSTANT)
    // The roles of the shown post (postroles' names).
    Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY currentChanged)

public:
    // Hidden: failed or no posts; Loading: the placeholder; Shown: the carousel.
    enum Mode { Hidden, Loading, Shown };
    Q_ENUM(Mode)

    explicit HomeHeroState(QObject *parent = nullptr);

    // The request address of a "popular-posts" URL.
    static QString addressOf(const QString &route);

    // Starts the query with the session's route (the process-wide one when none is set).
    Q_INVOKABLE void start(SessionLink *session = nullptr);
    Mode mode() const { return mode_; }
    HeroState *carousel() { return &hero_; }
    QAbstractListModel *posts() { return &posts_; }
    QVariantMap current() const;
    bool saved() const;
    // The save button of the shown post.
    Q_INVOKABLE void toggleSaved();
    QueryBuilder *query() const { return query_; }

signals:
    void modeChanged();
    void currentChanged();

private:
    void update();

    Mode mode_ = Loading;
    HeroState hero_;
    PostArrayModel posts_;
    QueryBuilder *query_ = nullptr;
    Json shown_;
};

} // namespace velmora
