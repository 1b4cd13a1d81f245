/*
 * Holds the rules of the home page as plain functions, apart from its views and models.
 * composeHome() sorts the blocks into kinds and lays out the rows, and shelfAddress() shapes a
 * posts shelf's request with the size from shelfPageSize(). The others settle banner titles,
 * quick-access tiles, web links and announcements; of all these, only the announcement gate reads
 * or writes the store.
 */
#include "pages/home/home.h"

#include "core/net/querycodec.h"
#include "core/store/storage.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace velmora {

HomeBlockKind homeBlockKind(const QString &component)
{
    if (component == u"PostsSlider")
        return HomeBlockKind::PostsShelf;
    if (component == u"CollectionsSlider")
        return HomeBlockKind::CollectionsShelf;
    if (component == u"BannerPost")
        return HomeBlockKind::Banner;
    if (component == u"notificationHome")
        return HomeBlockKind::Notice;
    if (component == u"PlayedList")
        return HomeBlockKind::ContinueWatching;
    if (component == u"HomeSearch")
        return HomeBlockKind::Search;
    // An unknown component still gets a row, an empty one, so each block keeps its place in the
    // order.
    return HomeBlockKind::Empty;
}

std::vector<HomeEntry> composeHome(const std::vector<HomeBlock> &blocks)
{
    std::vector<HomeEntry> out;
    out.reserve(blocks.size() + 1);
    size_t leadingNotices = 0;
    bool inLead = true;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const HomeBlockKind kind = homeBlockKind(blocks[i].component());
        // Only notices before the first block of another kind count: for notice, notice, banner,
        // notice the count stops at 2, and quick access becomes row 2.
        if (inLead && kind == HomeBlockKind::Notice)
            ++leadingNotices;
        else
            inLead = false;
        // This is the index in the settings' list, not the row: blocks behind quick access sit one
        // row further down than their index.
        HomeEntry entry{kind, int(i), QString()};
        if (kind != HomeBlockKind::Empty)
            entry.key = QStringLiteral("block") + QString::number(i);
        out.push_back(std::move(entry));
    }
    out.insert(out.begin() + qsizetype(leadingNotices), HomeEntry{HomeBlockKind::QuickAccess, -1, QString()});
    return out;
}

qint64 shelfPageSize(const HomeBlock &block)
{
    // A missing size counts as 0 and so gives 20; 12 gives 20 too, and 36 stays 36.
    const qint64 n = block.perPage().value_or(0);
    return n >= 20 ? n : 20;
}

QString shelfAddress(const HomeBlock &block)
{
    const QString url = block.url().value_or(QString());
    const QString termId = block.termId() ? QString::number(*block.termId()) : QString();
    const QueryItems params{{QStringLiteral("tax"), block.taxonomy().value_or(QString())},
                            {QStringLiteral("id"), termId},
                            {QStringLiteral("per_page"), QString::number(shelfPageSize(block))}};
    return url + (url.contains(u'?') ? u'&' : u'?') + encodeQuery(params);
}

QString bannerTitle(const HomeBlock &block)
{
    // A title that is present but empty still wins; only a missing one passes the choice on.
    if (auto t = block.title())
        return *t;
    if (auto t = block.movieName())
        return *t;
    return block.postTitle().value_or(QString());
}

QList<QuickTile> quickTiles(bool freeMode)
{
    static const QList<QuickTile> all{
        {QStringLiteral("خرید اشتراک"), QStringLiteral("/vip"), QColor(0xFFFF8A3D), QColor(0xFFEF5B1F), 62057},
        {QStringLiteral("درخواست پشتیبانی"), QStringLiteral("/tickets?create=1"), QColor(0xFF5B6BEF),
         QColor(0xFF3F4BC9), 62291},
        {QStringLiteral("درخواست فیلم و سریال"), QStringLiteral("/requests?create=1"), QColor(0xFF34C759),
         QColor(0xFF1F9C46), 62175},
        {QStringLiteral("لیست عمومی"), QStringLiteral("/lists"), QColor(0xFFEF5DA8), QColor(0xFFC0397A), 62375},
        {QStringLiteral("لیست خصوصی"), QStringLiteral("/watchlist"), QColor(0xFF9B6BEF), QColor(0xFF7440C9), 61885},
        {QStringLiteral("اکسپلور فیلم"), QStringLiteral("/reels"), QColor(0xFFEF886B), QColor(0xFFFF0000), 61975},
    };
    if (!freeMode)
        return all;
    QList<QuickTile> out;
    // The subscription tile is recognised by its route, so a new route for it in the table above
    // has to be matched here.
    for (const QuickTile &tile : all)
        if (tile.to != u"/vip")
            out.append(tile);
    return out;
}

QuickGrid quickGrid(double width)
{
    constexpr double gap = 10;
    // A NaN or infinite width counts as 0, which keeps such values out of the conversion to int
    // and the tile width. A width of 0 gives one column 0 wide.
    double w = std::isfinite(width) ? std::max(0.0, width) : 0.0;
    // n columns have n - 1 gaps, so one gap added to the width lets each column take 200 with its
    // gap. A width of 830 gives floor(840 / 200) = 4 columns, each (830 - 3 * 10) / 4 = 200 wide.
    const double fit = std::floor((w + gap) / 200.0);
    QuickGrid grid;
    grid.columns = int(std::clamp(fit, 1.0, 12.0));
    grid.tileWidth = std::max(0.0, (w - gap * (grid.columns - 1)) / grid.columns);
    return grid;
}

QString AnnouncementGate::countKey(const QString &id)
{
    return QStringLiteral("announcementCount_") + id;
}

bool AnnouncementGate::isDue(const Announcement &announcement, const Storage &store)
{
    if (!announcement.enabled || !announcement.id || announcement.id->isEmpty())
        return false;
    const qint64 shown = store.getInt(countKey(*announcement.id), 0);
    // A missing count or one below 1 acts as 1. With a display count of 3 the announcement is due
    // while the stored number is 0, 1 or 2.
    const qint64 limit = std::max<qint64>(1, announcement.displayCount.value_or(1));
    return shown < limit;
}

void AnnouncementGate::recordClosed(const Announcement &announcement, Storage &store)
{
    if (!announcement.id || announcement.id->isEmpty())
        return;
    const QString key = countKey(*announcement.id);
    store.set(key, store.getInt(key, 0) + 1);
}

bool isWebLink(const QString &link)
{
    // Strict mode rejects a malformed address instead of mending it. A relative path such as
    // "/vip" parses but has no scheme, and so fails the test below.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace velmora
