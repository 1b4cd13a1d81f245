/*
 * Presents the home page's blocks as list rows and owns the state objects behind them. setBlocks()
 * lays the rows out through composeHome(), data() answers from an entry and its block, and
 * stateAt() makes a row's state when first asked and keeps it in kept_ under the entry's key. Keys
 * are built from block indexes and so repeat from one list to the next, which is why kept_ has to
 * be emptied whenever the blocks are replaced.
 */
#include "pages/home/homeblocksmodel.h"

#include "core/query/pagerequests.h"
#include "pages/home/collectionsshelfstate.h"
#include "pages/home/continuewatchingstate.h"
#include "pages/home/homesearchstate.h"
#include "pages/home/postsshelfstate.h"

#include <QQmlEngine>

namespace velmora {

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
    // Leaving the switch instead of returning gives a value outside the enum the same name.
    // Without a default label, the compiler can warn when a new kind is not handled.
    case HomeBlockKind::Empty: break;
    }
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
    // Deletion waits for the event loop, since views of the rows just removed may still refer to
    // their states at this point.
    for (auto &[key, state] : kept_)
        state->deleteLater();
    kept_.clear();
    // Replaced while the model has no rows, because entries hold indexes into this list and old
    // ones could point past the end of a shorter one.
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

QVariant HomeBlocksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const HomeEntry &entry = entries_[size_t(index.row())];
    switch (role) {
    case KindRole: return kindName(entry.kind);
    case KeyRole: return entry.key;
    case BlockIndexRole: return entry.blockIndex;
    // Reading this role can create the state, which for a collections shelf also starts its query.
    case StateRole: return QVariant::fromValue(stateAt(index.row()));
    default: break;
    }
    // Quick access has block index -1 and must not reach the lookup in blocks_. Text roles give an
    // empty string and the rest false, so a view gets the same type as from other rows.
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
        // A block without a term still gets a link, made with "category" and the id 0.
        return browseLink(block.taxonomy().value_or(QStringLiteral("category")), block.termId().value_or(0),
                          block.title().value_or(QString()));
    case ImageRole: return block.image().value_or(QString());
    case TextRole: return block.text().value_or(QString());
    case LinkRole: {
        // A link that is not a web address reaches the view as empty text, so "/vip" would arrive
        // as "".
        const QString link = block.link().value_or(QString());
        return isWebLink(link) ? link : QString();
    }
    case TitleRouteRole: {
        const auto id = block.postId();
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

QObject *HomeBlocksModel::stateAt(int row) const
{
    if (row < 0 || row >= int(entries_.size()))
        return nullptr;
    const HomeEntry &entry = entries_[size_t(row)];
    // Made on the first read of the row's role; kept by the model.
    auto *self = const_cast<HomeBlocksModel *>(this);
    // Entries without a key have no state of their own; stored under the empty key, they would all
    // share one.
    if (entry.key.isEmpty())
        return nullptr;
    // A view made again for the same row gets the same object back, with whatever it has loaded.
    if (auto it = kept_.find(entry.key); it != kept_.end())
        return it->second;
    QObject *state = nullptr;
    switch (entry.kind) {
    case HomeBlockKind::PostsShelf: {
        auto *shelf = new PostsShelfState(self);
        shelf->setAddress(shelfAddress(blocks_[size_t(entry.blockIndex)]));
        state = shelf;
        break;
    }
    case HomeBlockKind::CollectionsShelf: {
        auto *shelf = new CollectionsShelfState(self);
        // No session is passed, so the shelf falls back on the process-wide link.
        shelf->start();
        state = shelf;
        break;
    }
    case HomeBlockKind::ContinueWatching: state = new ContinueWatchingState(self); break;
    case HomeBlockKind::Search: {
        auto *search = new HomeSearchState(self);
        search->start();
        state = search;
        break;
    }
    // Banners and notices have a key but no state, as their content comes from the block's roles.
    // Returning here keeps null pointers out of kept_, where setBlocks() calls deleteLater() on
    // each value.
    default: return nullptr;
    }
    // States outright that the C++ side deletes the object: the model is its parent, and the QML
    // garbage collector must not take it while kept_ points to it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    kept_.emplace(entry.key, state);
    return state;
}

} // namespace velmora
