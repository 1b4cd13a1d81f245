/*
 * Reads and writes the viewing and search history through the global storage object. Each change
 * to a list reads the stored list, builds a new one in memory and writes it back whole, so nothing
 * is cached between calls. Resume positions have a store key each instead. When no storage is set,
 * reads come back empty or 0 and writes are dropped.
 */
#include "core/query/watchhistory.h"

#include "core/json/coercion.h"
#include "core/store/storage.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// These names address data already saved on the device; under a changed name the earlier lists
// would no longer be found.
const QString playedKey = QStringLiteral("userPlayedList");
const QString searchKey = QStringLiteral("searchHistory");

QString posKey(const QString &positionKey)
{
    return QStringLiteral("pos:") + positionKey;
}

QString seenStoreKey(qint64 postId)
{
    return QStringLiteral("seenEpisodes_") + QString::number(postId);
}

Json storedList(const QString &key)
{
    return storage ? storage->getList(key) : Json::array();
}

void store(const QString &key, Json value)
{
    if (storage)
        storage->set(key, std::move(value));
}

QStringList textsOf(const Json &list)
{
    QStringList out;
    // Items that are not texts are skipped, and the next write of the list then drops them from
    // the store.
    for (const Json &v : list)
        if (v.is_string())
            out.append(fromStd(v.get<std::string>()));
    return out;
}

Json toJsonList(const QStringList &texts)
{
    Json out = Json::array();
    for (const QString &t : texts)
        out.push_back(toStd(t));
    return out;
}

void storePlayed(const std::vector<PlayedEntry> &entries)
{
    Json list = Json::array();
    for (const PlayedEntry &e : entries)
        list.push_back(e.toJson());
    store(playedKey, std::move(list));
}

} // namespace

PlayedEntry PlayedEntry::fromJson(const Json &json)
{
    PlayedEntry e;
    // Missing or unusable fields fall back to a default, so a damaged entry still loads, with
    // postId 0 if need be.
    e.postId = integer(field(json, "postId")).value_or(0);
    e.postTitle = str(field(json, "postTitle")).value_or(QString());
    e.thumbnail = str(field(json, "thumbnail"));
    e.episodeLabel = str(field(json, "episodeLabel"));
    if (const Json *locator = obj(field(json, "locator")))
        e.locator = *locator;
    e.position = number(field(json, "position")).value_or(0);
    e.duration = number(field(json, "duration")).value_or(0);
    e.updatedAt = integer(field(json, "updatedAt")).value_or(0);
    return e;
}

Json PlayedEntry::toJson() const
{
    Json j = Json::object();
    j["postId"] = postId;
    j["postTitle"] = toStd(postTitle);
    if (thumbnail)
        j["thumbnail"] = toStd(*thumbnail);
    if (episodeLabel)
        j["episodeLabel"] = toStd(*episodeLabel);
    j["locator"] = locator.is_object() ? locator : Json::object();
    // JSON has no NaN or infinity: such a value is written as 0.
    j["position"] = std::isfinite(position) ? position : 0.0;
    j["duration"] = std::isfinite(duration) ? duration : 0.0;
    j["updatedAt"] = updatedAt;
    return j;
}

double PlayedEntry::progress() const
{
    // Written as a negation so that a NaN duration ends here too; "duration <= 0" would let it
    // through to the division.
    if (!(duration > 0) || !std::isfinite(position))
        return 0;
    return std::clamp(position / duration, 0.0, 1.0);
}

std::vector<PlayedEntry> WatchHistory::played()
{
    std::vector<PlayedEntry> out;
    for (const Json &v : storedList(playedKey))
        if (v.is_object())
            out.push_back(PlayedEntry::fromJson(v));
    return out;
}

void WatchHistory::savePlayed(const PlayedEntry &entry)
{
    // The new entry goes first and older ones of the same post are passed over, so a post saved
    // again moves to the front. With 20 other posts stored, the new one and the first 19 remain.
    std::vector<PlayedEntry> entries{entry};
    for (PlayedEntry &e : played()) {
        if (int(entries.size()) >= maxPlayed)
            break;
        if (e.postId != entry.postId)
            entries.push_back(std::move(e));
    }
    storePlayed(entries);
}

std::vector<PlayedEntry> WatchHistory::removePlayed(qint64 postId)
{
    std::vector<PlayedEntry> entries = played();
    std::erase_if(entries, [&](const PlayedEntry &e) { return e.postId == postId; });
    storePlayed(entries);
    return entries;
}

void WatchHistory::savePosition(const QString &positionKey, double position, double duration)
{
    if (!storage)
        return;
    if (duration > 0) {
        // At 1200 s the tail is 60 s, so a position above 1140 forgets the key. At 7200 s the 5 %
        // would be 360 s, the cap makes it 90, and the limit is 7110. An unknown duration (0)
        // skips this test.
        const double tail = std::min(duration * tailShare, maxTail);
        if (position > duration - tail) {
            storage->remove(posKey(positionKey));
            return;
        }
    }
    // A position that is not a finite number (or beyond any real duration)
    // has no whole seconds to keep.
    if (std::isfinite(position) && position > minPosition && position < 9.0e15)
        storage->set(posKey(positionKey), qint64(std::floor(position)));
}

// 0 stands both for no stored position and for no storage; savePosition itself never stores less
// than 5.
double WatchHistory::positionOf(const QString &positionKey)
{
    return storage ? storage->getDouble(posKey(positionKey), 0) : 0;
}

QStringList WatchHistory::seenList(qint64 postId)
{
    return textsOf(storedList(seenStoreKey(postId)));
}

QSet<QString> WatchHistory::seen(qint64 postId)
{
    const QStringList list = seenList(postId);
    return QSet<QString>(list.begin(), list.end());
}

void WatchHistory::markSeen(qint64 postId, const QString &seenKey)
{
    QStringList list = seenList(postId);
    list.removeDuplicates();
    // A key already present keeps its place and nothing is written, which preserves the order of
    // first marking.
    if (list.contains(seenKey))
        return;
    list.append(seenKey);
    store(seenStoreKey(postId), toJsonList(list));
}

QString positionKeyOf(qint64 postId, const std::optional<QString> &seasonKey, const std::optional<QString> &episodeName)
{
    QStringList parts{QString::number(postId)};
    if (seasonKey && !seasonKey->isEmpty())
        parts.append(*seasonKey);
    if (episodeName && !episodeName->isEmpty())
        parts.append(*episodeName);
    // Post 12 with season "s1" and episode "3" gives "12:s1:3"; without a season it is "12:3".
    return parts.join(QLatin1Char(':'));
}

QString seenKeyOf(const QString &seasonKey, const QString &episodeName)
{
    // Unlike in positionKeyOf, the separator stays when a part is empty: an empty season and
    // episode "3" give "|3".
    return seasonKey + QLatin1Char('|') + episodeName;
}

QStringList SearchHistory::items()
{
    return textsOf(storedList(searchKey));
}

QStringList SearchHistory::add(const QString &text)
{
    const QString trimmed = ecmaTrim(text);
    if (trimmed.isEmpty())
        return items();
    const QString lower = trimmed.toLower();
    // The text as typed now leads, and an older "dune" is dropped when "Dune" is added. With 8
    // other texts stored, the last one falls out.
    QStringList list{trimmed};
    for (const QString &t : items()) {
        if (list.size() >= maxItems)
            break;
        if (t.toLower() != lower)
            list.append(t);
    }
    store(searchKey, toJsonList(list));
    return list;
}

QStringList SearchHistory::remove(const QString &text)
{
    QStringList list = items();
    // Matches the exact spelling, letter case included, unlike the comparison in add.
    list.removeAll(text);
    store(searchKey, toJsonList(list));
    return list;
}

QStringList SearchHistory::clear()
{
    if (storage)
        storage->remove(searchKey);
    return {};
}

} // namespace velmora
