#pragma once

#include "core/base/json.h"
#include "core/boot/appsettings.h"
#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/query/querybuilder.h"
#include "core/query/watchhistory.h"
#include "core/store/storage.h"
#include "pages/home/home.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <vector>

namespace velmora {

// The posts of one answer (a shelf's or the hero's), shown through the roles
// of postroles. A new answer changes the rows both have and inserts or
// removes the rest, so views keep the delegates they have.
class PostArrayModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    // The post objects of a JSON list (other elements are left out).
    void setPosts(const Json &list);
    const std::vector<Post> &posts() const { return posts_; }
    int count() const { return int(posts_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every role of one post by its role name, for a view that shows one post.
    static QVariantMap rolesOf(const Post &post);

signals:
    void countChanged();

private:
    std::vector<Post> posts_;
};

// The views of the home page under the hero, in their order (composeHome),
// each with what its view shows of its block. The state behind a block's
// view (a shelf's posts, the search panel's choices) is made when its row
// is first asked for it and kept while the blocks stay, so that a view made
// again for a block that scrolled away shows it as it was.
class HomeBlocksModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // text: "posts", "collections", "banner", "notice", "watching", "search",
                                     // "quick" or "empty"
        KeyRole, // text: "block" and the block's index; empty for quick access and unknown kinds
        BlockIndexRole, // int: the block's index in the settings' list, -1 for quick access
        TitleRole, // text: the shelf's title (the banner's through bannerTitle)
        AddressRole, // text: the posts shelf's request address (shelfAddress)
        MoreRouteRole, // text: the posts shelf's "more" location (browseLink)
        ImageRole, // text: the notice's or banner's picture
        TextRole, // text: the notice's text
        LinkRole, // text: the notice's link when it is an http or https address, else empty
        TitleRouteRole, // text: the banner's "/title/" location, empty without a post id
        ImdbScoreRole, // text: the banner's score
        HasScoreRole, // bool: the banner's score is worth a pill
        StateRole, // object: the state the block's view shows (stateAt), null for the kinds without one
    };
    Q_ENUM(Role)

    explicit HomeBlocksModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    void setBlocks(std::vector<HomeBlock> blocks);
    const std::vector<HomeEntry> &entries() const { return entries_; }

    // The state of the view in a row: a PostsShelfState for a posts shelf,
    // a CollectionsShelfState, a ContinueWatchingState or a HomeSearchState;
    // null for the other kinds and rows that are not there.
    QObject *stateAt(int row) const;
    int keptStates() const { return int(kept_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString kindName(HomeBlockKind kind);

private:
    std::vector<HomeBlock> blocks_;
    std::vector<HomeEntry> entries_;
    // By the row's key (the block's index); dropped with the blocks.
    mutable std::map<QString, QObject *> kept_;
};

// Whether a server link may be opened: an http or https address.
bool isWebLink(const QString &link);

// The home page's state: its views from the settings' blocks (each with its
// view's state, HomeBlocksModel), the quick access tiles, and the
// announcement shown once per page when it is due.
class HomePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel *blocks READ blocks CONSTANT)
    Q_PROPERTY(QVariantList quickTiles READ quickTileList CONSTANT)
    Q_PROPERTY(QVariantMap announcement READ announcementMap CONSTANT)

public:
    explicit HomePageState(QObject *parent = nullptr);

    // The settings shown; the session's when none are set.
    void setSettings(const AppSettings &settings);
    // The store the announcement counts go to; the process-wide one when none is set.
    void setStore(Storage *store) { store_ = store; }

    QAbstractListModel *blocks() { return &blocks_; }
    HomeBlocksModel &blockModel() { return blocks_; }
    QVariantList quickTileList() const;
    QVariantMap announcementMap() const;

    // Columns and tile width of the quick-access grid at a width.
    Q_INVOKABLE int quickColumns(double width) const { return quickGrid(width).columns; }
    Q_INVOKABLE double quickTileWidth(double width) const { return quickGrid(width).tileWidth; }

    // True once, when the announcement is due: the page then shows its dialog.
    Q_INVOKABLE bool takeAnnouncement();
    // The announcement's dialog closed, whichever way: one more closing counted.
    Q_INVOKABLE void announcementClosed();
    // Opens a server link in the browser when it is an http or https address.
    Q_INVOKABLE void openLink(const QString &link) const;

    // The state of the view in a row of the blocks (HomeBlocksModel::stateAt).
    QObject *blockState(int row) { return blocks_.stateAt(row); }
    int keptStates() const { return blocks_.keptStates(); }

private:
    Storage *store() const;

    AppSettings settings_;
    HomeBlocksModel blocks_; // a child: the states it keeps are the page's children too
    QPointer<Storage> store_;
    bool announcementTaken_ = false;
};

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

// The collections shelf: up to ten collections of the "collections" route;
// shown only with a non-empty answer.
class CollectionsShelfState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Maps of collectionId, name, count and thumbnail.
    Q_PROPERTY(QVariantList collections READ collections NOTIFY changed)

public:
    explicit CollectionsShelfState(QObject *parent = nullptr);

    // Starts the query with the session's route (the process-wide one when none is set).
    Q_INVOKABLE void start(SessionLink *session = nullptr);
    bool shown() const { return !collections_.isEmpty(); }
    QVariantList collections() const { return collections_; }
    static QString keyOf(const QString &address);

signals:
    void changed();

private:
    QVariantList collections_;
    QueryBuilder *query_ = nullptr;
};

// The continue-watching row: the stored played list, read once, and removal.
class ContinueWatchingState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PostIdRole = Qt::UserRole + 1, // real: the title's id
        PostTitleRole, // text
        ThumbnailRole, // text, empty when none
        EpisodeLabelRole, // text, empty when none
        ProgressRole, // real in 0..1
        LocationRole, // text: "/title/" and the id with "?resume=1"
    };
    Q_ENUM(Role)

    explicit ContinueWatchingState(QObject *parent = nullptr);

    int count() const { return int(entries_.size()); }
    // Forgets the title's entries in the store and in the row.
    Q_INVOKABLE void remove(qint64 postId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<PlayedEntry> entries_;
};

} // namespace velmora
