#pragma once

#include "core/base/json.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// One continue-watching entry.
struct PlayedEntry
{
    qint64 postId = 0;
    QString postTitle;
    std::optional<QString> thumbnail;
    std::optional<QString> episodeLabel;
    // The link locator in its JSON form; an empty object when not stored.
    Json locator = Json::object();
    double position = 0;
    double duration = 0;
    qint64 updatedAt = 0;

    static PlayedEntry fromJson(const Json &json);
    Json toJson() const;
    // position / duration in 0..1; 0 while the duration is not above 0.
    double progress() const;
};

// What the user has been watching, kept in the store: the continue-watching
// list, the resume positions and the seen episodes. Every call reads the
// store afresh; a stored value of the wrong shape reads as empty.
class WatchHistory
{
public:
    WatchHistory() = delete;

    static constexpr int maxPlayed = 20;
    // Positions up to this many seconds are not worth resuming from.
    static constexpr double minPosition = 5;
    // The end of an item: 5 % of its duration, at most 90 s.
    static constexpr double tailShare = 0.05;
    static constexpr double maxTail = 90;

    static std::vector<PlayedEntry> played();
    static void savePlayed(const PlayedEntry &entry);
    static std::vector<PlayedEntry> removePlayed(qint64 postId);

    // Stores the whole seconds of the position, or forgets the key when the
    // item was watched to its end.
    static void savePosition(const QString &positionKey, double position, double duration);
    static double positionOf(const QString &positionKey);

    static QSet<QString> seen(qint64 postId);
    // The seen keys in the order they were first marked.
    static QStringList seenList(qint64 postId);
    static void markSeen(qint64 postId, const QString &seenKey);
};

// The key of an item's resume position: the post id, the season key and the
// episode name, empty parts left out, joined with ":".
QString positionKeyOf(qint64 postId, const std::optional<QString> &seasonKey = {},
                      const std::optional<QString> &episodeName = {});
// The key of a seen episode: the season key, "|" and the episode name.
QString seenKeyOf(const QString &seasonKey, const QString &episodeName);

// The recent search texts, newest first.
class SearchHistory
{
public:
    SearchHistory() = delete;

    static constexpr int maxItems = 8;

    static QStringList items();
    // Puts the trimmed text first (replacing another spelling of it in
    // another letter case); a blank text changes nothing.
    static QStringList add(const QString &text);
    static QStringList remove(const QString &text);
    static QStringList clear();
};

} // namespace velmora
