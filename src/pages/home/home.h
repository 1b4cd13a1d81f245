#pragma once

#include "core/boot/appsettings.h"
#include "core/json/models.h"

#include <QColor>
#include <QList>
#include <QString>

#include <vector>

namespace velmora {

class Storage;

// The kinds of view the home page makes of the service's blocks.
enum class HomeBlockKind { Empty, PostsShelf, CollectionsShelf, Banner, Notice, ContinueWatching, Search, QuickAccess };

// One view of the home page below the hero: the block it shows (its index in
// the settings' list) and its identity key ("block" and the index); quick
// access and the empty views of unknown kinds have no key.
struct HomeEntry
{
    HomeBlockKind kind = HomeBlockKind::Empty;
    int blockIndex = -1;
    QString key;

    friend bool operator==(const HomeEntry &, const HomeEntry &) = default;
};

HomeBlockKind homeBlockKind(const QString &component);

// The list's rows under the hero (its header) in their order: one per block
// in the service's order, with quick access after the leading run of notices.
std::vector<HomeEntry> composeHome(const std::vector<HomeBlock> &blocks);

// The page size of a posts shelf: its "per_page" from 20 on, else 20.
qint64 shelfPageSize(const HomeBlock &block);
// The request address of a posts shelf: its "url" with "tax", "id" and
// "per_page" added ("&" when the address already has a query; a missing
// taxonomy or term id is sent empty).
QString shelfAddress(const HomeBlock &block);
// The banner's title: "title", else "movie_name", else "post_title".
QString bannerTitle(const HomeBlock &block);

// One tile of the quick-access grid.
struct QuickTile
{
    QString label;
    QString to;
    QColor from;
    QColor until;
    int icon = 0;
};

// The tiles in their order; free mode leaves the subscription out.
QList<QuickTile> quickTiles(bool freeMode);

// The quick-access grid's columns for a width (1 to 12) and the tile width.
struct QuickGrid
{
    int columns = 1;
    double tileWidth = 0;
};
QuickGrid quickGrid(double width);

// Whether the announcement is due and counting its closings in the store.
class AnnouncementGate
{
public:
    static QString countKey(const QString &id);
    // Enabled, with an id, and closed fewer times than its display count
    // (at least once).
    static bool isDue(const Announcement &announcement, const Storage &store);
    // Counts one more closing of the announcement.
    static void recordClosed(const Announcement &announcement, Storage &store);
};

// Whether a server link may be opened: an http or https address.
bool isWebLink(const QString &link);

} // namespace velmora
