#pragma once

#include "core/json/models.h"
#include "pages/home/home.h"

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <map>
#include <vector>

namespace velmora {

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

} // namespace velmora
