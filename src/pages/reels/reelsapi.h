#pragma once

#include "core/base/json.h"
#include "core/boot/appsettings.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// One short clip of the reels feed. Only likes and liked change after reading.
struct Reel
{
    struct PostLink
    {
        qint64 id = 0;
        QString title;
    };

    qint64 id = 0;
    QString title;
    std::optional<QString> caption;
    QString videoUrl;
    std::optional<QString> thumbnail;
    std::vector<PostLink> posts;
    qint64 likes = 0;
    bool liked = false;
    qint64 commentsCount = 0;
    bool commentsOpen = false;

    static Reel fromJson(const Json &object);
};

// The feed's requests. The service wants its settings route asked ("primed")
// before the feed, again after 600 s and after every 403 of the feed.
class ReelsApi
{
public:
    // A monotonic clock (tests move it).
    static std::function<std::chrono::steady_clock::time_point()> now;
    // The time of the last priming that succeeded; shared by every feed.
    static std::optional<std::chrono::steady_clock::time_point> lastPrime;
    static constexpr std::chrono::seconds primeAge{600};
    static constexpr std::chrono::milliseconds feedTimeout{25'000};

    // Page `page` (from 1) of three clips. Fails with a StateError "invalid
    // url" before anything is sent when the feed is not on the host of the
    // settings route.
    static QCoro::Task<Json> fetch(RouteMap routes, int page);
};

} // namespace velmora
