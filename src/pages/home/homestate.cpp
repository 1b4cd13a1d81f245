/*
 * Implements the models and states behind the home page's views. HomePageState passes the
 * settings' blocks to HomeBlocksModel, which composes them into rows and makes a state object for
 * a row when it is first read. The posts and collections shelves each own a query and turn its
 * results into what is shown, while the continue-watching row reads the local history. Row changes
 * are announced through the begin and end calls of the item models, so the data may change only
 * between them.
 */
#include "pages/home/homestate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/postlist.h"
#include "core/store/storage.h"
#include "core/system/externalapps.h"
#include "pages/home/homesearchstate.h"
#include "state/session.h"

#include <QQmlEngine>
#include <QUrl>

#include <algorithm>

namespace velmora {

// ---- PostArrayModel ----

void PostArrayModel::setPosts(const Json &list)
{
    // The posts refer to objects inside this shared document, so the loop must walk the shared
    // document and not the argument.
    const JsonRef shared = makeRef(list);
    std::vector<Post> posts;
    if (shared->is_array())
        for (const Json &item : *shared)
            if (item.is_object())
                posts.push_back(Post(subRef(shared, &item)));
    // Rows present both before and after are overwritten in place, and only the difference is
    // inserted or removed, so views keep their delegates. Going from 5 posts to 3 overwrites rows
    // 0 to 2 and removes 3 and 4; going from 2 to 5 overwrites 0 and 1 and inserts 2 to 4.
    const int before = count();
    const int after = int(posts.size());
    const int common = std::min(before, after);
    for (int i = 0; i < common; ++i)
        posts_[size_t(i)] = std::move(posts[size_t(i)]);
    if (common > 0)
        emit dataChanged(index(0), index(common - 1));
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        for (int i = before; i < after; ++i)
            posts_.push_back(std::move(posts[size_t(i)]));
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        posts_.resize(size_t(after));
        endRemoveRows();
    }
    // Emitted after the row signals, when the list already has its new length.
    if (after != before)
        emit countChanged();
}

int PostArrayModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : count();
}

QVariant PostArrayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    return postRoleData(posts_[size_t(index.row())], role);
}

QHash<int, QByteArray> PostArrayModel::roleNames() const
{
    return postRoleNames();
}

// Gives one post as a map under the same names the model's rows use, so QML can read a single post
// the way a delegate reads its row.
QVariantMap PostArrayModel::rolesOf(const Post &post)
{
    QVariantMap out;
    const auto names = postRoleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(QString::fromLatin1(it.value()), postRoleData(post, it.key()));
    return out;
}

// ---- HomeBlocksModel ----

QString HomeBlocksModel::kindName(HomeBlockKind kind)
{
    switch (kind) {
    case HomeBlockKind::PostsShelf: return QStringLiteral("posts");
    case HomeBlockKind::CollectionsShelf: return QStringLiteral("collections");
    case HomeBlockKind::Banner: return QStringLiteral("banner");
    case HomeBlockKind::Notice: return QStringLiteral("notice");
    case HomeBlockKind::ContinueWatching: return QStringLiteral("watching");
    case HomeBlockKind::Search: return QStringLiteral("search");
    case HomeBlockKind::QuickAccess: return QStringLiteral("quick");
    case HomeBlockKind::Empty: break;
    }
    // Empty ends up here, and so would a value outside the enum.
    return QStringLiteral("empty");
}

void HomeBlocksModel::setBlocks(std::vector<HomeBlock> blocks)
{
    // Other blocks are other views: the old rows go and the new ones come,
    // with states of their own.
    if (!entries_.empty()) {
        beginRemoveRows({}, 0, int(entries_.size()) - 1);
        entries_.clear();
        endRemoveRows();
    }
    // The old states are deleted later and not at once, since a view may still be using one while
    // this call runs. Clearing the map right away means the next stateAt() makes new ones, even
    // for a key such as "block0" that was used before.
    for (auto &[key, state] : kept_)
        state->deleteLater();
    kept_.clear();
    // The blocks must be in place before the new rows are announced, because views may call data()
    // during the insert and entries refer to blocks by index.
    blocks_ = std::move(blocks);
    std::vector<HomeEntry> entries = composeHome(blocks_);
    if (!entries.empty()) {
        beginInsertRows({}, 0, int(entries.size()) - 1);
        entries_ = std::move(entries);
        endInsertRows();
    }
}

int HomeBlocksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

// Spaces around the link are ignored, the scheme may be in either case, and a host is required.
// Callers that go on to use the link trim it themselves.
bool isWebLink(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QVariant HomeBlocksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const HomeEntry &entry = entries_[size_t(index.row())];
    // These roles come from the entry alone, so they are answered before a block is looked up.
    // Reading StateRole is what creates a row's state.
    switch (role) {
    case KindRole: return kindName(entry.kind);
    case KeyRole: return entry.key;
    case BlockIndexRole: return entry.blockIndex;
    case StateRole: return QVariant::fromValue(stateAt(index.row()));
    default: break;
    }
    // Quick access has index -1 and no block to read. It still answers with the type each role
    // promises, an empty text or false, so that bindings do not receive undefined.
    if (entry.blockIndex < 0)
        return role == TitleRole || role == AddressRole || role == MoreRouteRole || role == ImageRole
                || role == TextRole || role == LinkRole || role == TitleRouteRole || role == ImdbScoreRole
            ? QVariant(QString())
            : QVariant(false);
    const HomeBlock &block = blocks_[size_t(entry.blockIndex)];
    switch (role) {
    case TitleRole: return entry.kind == HomeBlockKind::Banner ? bannerTitle(block) : block.title().value_or(QString());
    case AddressRole: return entry.kind == HomeBlockKind::PostsShelf ? shelfAddress(block) : QString();
    case MoreRouteRole:
        // A block without a taxonomy or term falls back to "category" and 0.
        return browseLink(block.taxonomy().value_or(QStringLiteral("category")), block.termId().value_or(0),
                          block.title().value_or(QString()));
    case ImageRole: return block.image().value_or(QString());
    case TextRole: return block.text().value_or(QString());
    case LinkRole: {
        const QString link = block.link().value_or(QString());
        // Links that fail the check come out empty, so a view can take an empty text to mean there
        // is nothing to open.
        return isWebLink(link) ? link : QString();
    }
    case TitleRouteRole: {
        const auto id = block.postId();
        // Post 42 gives "/title/42".
        return id ? QStringLiteral("/title/") + QString::number(*id) : QString();
    }
    case ImdbScoreRole: return block.imdbScore().value_or(QString());
    case HasScoreRole: return hasScore(block.imdbScore());
    default: return {};
    }
}

QHash<int, QByteArray> HomeBlocksModel::roleNames() const
{
    return {{KindRole, "kind"},
            {KeyRole, "blockKey"},
            {BlockIndexRole, "blockIndex"},
            {TitleRole, "title"},
            {AddressRole, "address"},
            {MoreRouteRole, "moreRoute"},
            {ImageRole, "image"},
            {TextRole, "noticeText"},
            {LinkRole, "link"},
            {TitleRouteRole, "titleRoute"},
            {ImdbScoreRole, "imdbScore"},
            {HasScoreRole, "hasScore"},
            {StateRole, "blockState"}};
}

// Returns the same object for a row until setBlocks() runs. It is const because data() calls it,
// which is why the map is mutable and the new object gets its parent through a cast.
QObject *HomeBlocksModel::stateAt(int row) const
{
    if (row < 0 || row >= int(entries_.size()))
        return nullptr;
    const HomeEntry &entry = entries_[size_t(row)];
    // Made on the first read of the row's role; kept by the model.
    auto *self = const_cast<HomeBlocksModel *>(this);
    // Quick access and unknown kinds have an empty key; without this check they would share one
    // slot in the map.
    if (entry.key.isEmpty())
        return nullptr;
    if (auto it = kept_.find(entry.key); it != kept_.end())
        return it->second;
    QObject *state = nullptr;
    switch (entry.kind) {
    case HomeBlockKind::PostsShelf: {
        auto *shelf = new PostsShelfState(self);
        // Setting the address also starts the shelf's query, so the state is already loading when
        // the view receives it.
        shelf->setAddress(shelfAddress(blocks_[size_t(entry.blockIndex)]));
        state = shelf;
        break;
    }
    case HomeBlockKind::CollectionsShelf: {
        auto *shelf = new CollectionsShelfState(self);
        shelf->start();
        state = shelf;
        break;
    }
    // Needs no start call, as its constructor reads the history.
    case HomeBlockKind::ContinueWatching: state = new ContinueWatchingState(self); break;
    case HomeBlockKind::Search: {
        auto *search = new HomeSearchState(self);
        search->start();
        state = search;
        break;
    }
    // Banners and notices show only their block's data, so nothing is made or kept for them.
    default: return nullptr;
    }
    // The model owns the state and hands it out again later, so the QML garbage collector must not
    // delete it when a view goes away.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    kept_.emplace(entry.key, state);
    return state;
}

// ---- HomePageState ----

HomePageState::HomePageState(QObject *parent) : QObject(parent), blocks_(this)
{
    // Without a current session the page has no rows until setSettings() is called.
    if (Session *session = Session::current())
        setSettings(session->settings());
}

void HomePageState::setSettings(const AppSettings &settings)
{
    settings_ = settings;
    // The blocks are passed as a copy, so settings_ keeps its own list while the model moves its
    // copy in.
    blocks_.setBlocks(settings_.homeBlocks);
}

QVariantList HomePageState::quickTileList() const
{
    QVariantList out;
    for (const QuickTile &tile : quickTiles(settings_.freeMode))
        out.append(QVariantMap{{QStringLiteral("label"), tile.label},
                               {QStringLiteral("to"), tile.to},
                               {QStringLiteral("from"), tile.from},
                               {QStringLiteral("until"), tile.until},
                               {QStringLiteral("icon"), tile.icon}});
    return out;
}

QVariantMap HomePageState::announcementMap() const
{
    if (!settings_.announcement)
        return {};
    const Announcement &a = *settings_.announcement;
    const QString url = a.buttonUrl.value_or(QString());
    // Missing texts become empty strings and the button gets a default label, so the dialog finds
    // every key it reads. A button address that is not a web link is emptied.
    return {{QStringLiteral("title"), a.title.value_or(QString())},
            {QStringLiteral("content"), a.content.value_or(QString())},
            {QStringLiteral("image"), a.image.value_or(QString())},
            {QStringLiteral("buttonText"), a.buttonText.value_or(QStringLiteral("متوجه شدم"))},
            {QStringLiteral("buttonUrl"), isWebLink(url) ? url : QString()}};
}

Storage *HomePageState::store() const
{
    return store_ ? store_.data() : storage.data();
}

bool HomePageState::takeAnnouncement()
{
    // The store is checked here because the gate below takes it by reference.
    if (announcementTaken_ || !settings_.announcement || !store())
        return false;
    announcementTaken_ = true;
    return AnnouncementGate::isDue(*settings_.announcement, *store());
}

void HomePageState::announcementClosed()
{
    if (settings_.announcement && store())
        AnnouncementGate::recordClosed(*settings_.announcement, *store());
}

void HomePageState::openLink(const QString &link) const
{
    if (isWebLink(link))
        spawn([](QString url) -> QCoro::Task<> {
            auto opened = openExternal(url);
            co_await std::move(opened);
        }(link.trimmed()));
}

// ---- PostsShelfState ----

PostsShelfState::PostsShelfState(QObject *parent) : QObject(parent) { }

void PostsShelfState::setAddress(const QString &address)
{
    // The check for the query lets a first call through even when the address equals the initial
    // empty one; later calls with the same address do nothing.
    if (address == address_ && query_)
        return;
    address_ = address;
    emit addressChanged();
    // One query serves all later addresses, so the session is chosen at the first call and the
    // signal is connected once.
    if (!query_) {
        query_ = new QueryBuilder(this);
        query_->setSession(session_ ? session_.data() : sessionLink.data());
        connect(query_, &QueryBuilder::stateChanged, this, &PostsShelfState::update);
    }
    query_->setDescription(cachedPostsQuery(address_));
    // Reads the state directly as well, so the mode is right even if setting the description
    // raised no signal.
    update();
}

void PostsShelfState::update()
{
    // Anything but an error or data counts as Loading. The posts already in the model stay there
    // meanwhile, and an answer without posts hides the shelf just as an error does.
    Mode mode = Loading;
    if (query_->state() == QueryBuilder::AsyncError) {
        mode = Hidden;
    } else if (query_->state() == QueryBuilder::AsyncData) {
        posts_.setPosts(query_->value());
        mode = posts_.count() > 0 ? Shown : Hidden;
    }
    if (mode != mode_) {
        mode_ = mode;
        emit modeChanged();
    }
}

// ---- CollectionsShelfState ----

CollectionsShelfState::CollectionsShelfState(QObject *parent) : QObject(parent) { }

QString CollectionsShelfState::keyOf(const QString &address)
{
    // The address is part of the key, so lists from different addresses are kept apart.
    return QStringLiteral("collections:") + address + QStringLiteral(":10");
}

void CollectionsShelfState::start(SessionLink *session)
{
    if (query_)
        return;
    SessionLink *link = session ? session : sessionLink.data();
    const std::optional<QString> address = link ? link->route(QStringLiteral("collections")) : std::nullopt;
    // Returning before the query is made leaves start() usable: a later call can succeed once the
    // route is known.
    if (!address || address->isEmpty())
        return;
    QueryBuilder::Description description;
    description.queryKey = keyOf(*address);
    // The closure holds its own copy of the address, because the fetch can run after start() has
    // returned.
    description.fetch = [url = *address]() -> QCoro::Task<Json> {
        auto request = fetchCollections(url);
        const std::vector<Collection> list = co_await std::move(request);
        // The query carries JSON, so the typed list is written back to it. The names used here
        // must be the ones Collection::fromJson() reads in the handler below.
        Json out = Json::array();
        for (const Collection &c : list) {
            Json item{{"term_id", c.id}, {"name", c.name.toStdString()}, {"count", c.count}};
            if (c.thumbnail)
                item["thumbnail"] = c.thumbnail->toStdString();
            out.push_back(std::move(item));
        }
        co_return out;
    };
    description.maxAge = postShelfMaxAge;
    query_ = new QueryBuilder(this);
    query_->setSession(link);
    connect(query_, &QueryBuilder::stateChanged, this, [this] {
        QVariantList list;
        if (query_->state() == QueryBuilder::AsyncData) {
            for (const Json *o : objList(query_->value())) {
                const Collection c = Collection::fromJson(*o);
                list.append(QVariantMap{{QStringLiteral("collectionId"), double(c.id)},
                                        {QStringLiteral("name"), c.name},
                                        {QStringLiteral("count"), double(c.count)},
                                        {QStringLiteral("thumbnail"), c.thumbnail.value_or(QString())}});
            }
        } else if (query_->state() == QueryBuilder::AsyncLoading && collections_.isEmpty()) {
            // Loading with nothing shown yet changes nothing. An error, or loading while a list is
            // shown, passes this branch and stores the empty list.
            return;
        }
        collections_ = list;
        emit changed();
    });
    // Given last, when the session and the handler are in place, so a state change raised by this
    // call is not missed.
    query_->setDescription(std::move(description));
}

// ---- ContinueWatchingState ----

ContinueWatchingState::ContinueWatchingState(QObject *parent) : QAbstractListModel(parent)
{
    // Read once; after this the list changes only through remove().
    entries_ = WatchHistory::played();
}

void ContinueWatchingState::remove(qint64 postId)
{
    // What is left in the store becomes the row (the shelf goes with the last one).
    std::vector<PlayedEntry> rest = WatchHistory::removePlayed(postId);
    // The rows of the title go; should the store hold something else, the
    // row follows it.
    for (int row = count() - 1; row >= 0; --row) {
        // The rows are walked from the end, so erasing one does not shift those still to be
        // visited. Removing title 7 from 7, 4, 7 erases row 2, then row 0, and leaves 4.
        if (entries_[size_t(row)].postId != postId)
            continue;
        beginRemoveRows({}, row, row);
        entries_.erase(entries_.begin() + row);
        endRemoveRows();
    }
    // Compares the post ids in order with what the store returned. If they differ, the whole row
    // is emptied and filled again from the store.
    if (!std::equal(entries_.begin(), entries_.end(), rest.begin(), rest.end(),
                    [](const PlayedEntry &a, const PlayedEntry &b) { return a.postId == b.postId; })) {
        if (count() > 0) {
            beginRemoveRows({}, 0, count() - 1);
            entries_.clear();
            endRemoveRows();
        }
        if (!rest.empty()) {
            beginInsertRows({}, 0, int(rest.size()) - 1);
            entries_ = std::move(rest);
            endInsertRows();
        }
    } else {
        // The titles match, so no rows move and the store's entries simply replace the ones held
        // here.
        entries_ = std::move(rest);
    }
    emit countChanged();
}

int ContinueWatchingState::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ContinueWatchingState::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const PlayedEntry &e = entries_[size_t(index.row())];
    switch (role) {
    // Passed as a double, the number type of JavaScript.
    case PostIdRole: return double(e.postId);
    case PostTitleRole: return e.postTitle;
    case ThumbnailRole: return e.thumbnail.value_or(QString());
    case EpisodeLabelRole: return e.episodeLabel.value_or(QString());
    case ProgressRole: return e.progress();
    // Post 42 gives "/title/42?resume=1".
    case LocationRole: return QStringLiteral("/title/") + QString::number(e.postId) + QStringLiteral("?resume=1");
    default: return {};
    }
}

QHash<int, QByteArray> ContinueWatchingState::roleNames() const
{
    return {{PostIdRole, "postId"},       {PostTitleRole, "postTitle"},
            {ThumbnailRole, "thumbnail"}, {EpisodeLabelRole, "episodeLabel"},
            {ProgressRole, "progress"},   {LocationRole, "location"}};
}

} // namespace velmora
