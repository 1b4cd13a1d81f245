#pragma once

#include "core/base/json.h"
#include "core/links/linkenums.h"
#include "core/links/linkgrouping.h"
#include "core/query/watchhistory.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

// One playable item: a stream URL or, for a finished download, a local path.
struct PlayItem
{
    QString url;
    std::optional<QString> subtitleUrl;
    std::optional<QString> label;
    QString positionKey;
    std::optional<QString> seenKey;
    LinkLocator locator;

    friend bool operator==(const PlayItem &, const PlayItem &) = default;
};

// What the player is asked to play; moving to another item makes a copy
// with another index.
struct PlayRequest
{
    qint64 postId = 0;
    QString title;
    std::optional<QString> thumbnail;
    QList<PlayItem> items;
    int index = 0;
    bool history = true;

    // The item at the index, or null for a request of the wrong shape.
    const PlayItem *current() const;
    PlayRequest withIndex(int newIndex) const;

    friend bool operator==(const PlayRequest &, const PlayRequest &) = default;
};

// A request to add one download.
struct AddDownload
{
    QString id;
    QString url;
    std::optional<QString> subtitleUrl;
    QString fileName;
    QString title;
    std::optional<QString> label;
    std::optional<QString> thumbnail;
    qint64 postId = 0;
    Json meta = Json::object();

    // The locator kept in the meta data, or null when it is missing or of
    // the wrong shape.
    std::optional<LinkLocator> locator() const;
    // The position key kept in the meta data, or null.
    std::optional<QString> positionKey() const;
};

// The key of a link's resume position (see the watch history's positionKeyOf).
QString positionKeyOf(qint64 postId, const LinkLocator &locator);
// The locator of a trailer and of a download without one.
LinkLocator trailerLocator();
// A trailer as a one-item request without history: post id 0, the title
// "تریلر " and the given title, no thumbnail, an empty position key.
PlayRequest trailerRequest(const QString &url, const QString &title);

// "LinkMode.play", "LinkAccess.vip".
QString toString(LinkMode mode);
QString toString(LinkAccess access);

// The hooks through which the pages reach the player and the download
// manager, and the two counters that flow back. The hooks are filled once at
// start-up; a caller handles an absent hook itself. The counters live on one
// QObject so that views can bind to them.
class MediaActions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int activeDownloads READ activeDownloads NOTIFY activeDownloadsChanged)
    Q_PROPERTY(int playerClosed READ playerClosed NOTIFY playerClosedChanged)
    Q_PROPERTY(bool playerHoldsRequest READ playerHoldsRequest NOTIFY playerNotified)

public:
    using PlayHook = std::function<QCoro::Task<>(PlayRequest)>;
    using AddDownloadsHook = std::function<QCoro::Task<>(QList<AddDownload>)>;
    using PlayTrailerHook = std::function<QCoro::Task<>(QString url, QString title)>;

    static PlayHook onPlay;
    static AddDownloadsHook onAddDownloads;
    static PlayTrailerHook onPlayTrailer;

    // The one object holding the counters, made on first use.
    static MediaActions *instance();

    int activeDownloads() const { return activeDownloads_; }
    int playerClosed() const { return playerClosed_; }
    // The main player holds a play request (it covers the window).
    bool playerHoldsRequest() const { return playerHoldsRequest_; }

    // The download manager: queued plus downloading items.
    static void setActiveDownloads(int count);
    // The player: one more closing.
    static void notePlayerClosed();
    // The player: it notified, holding a request or not.
    static void notePlayerState(bool holdsRequest);

    // Hands a request to the play hook without waiting; false when the hook
    // is absent.
    static bool play(PlayRequest request);
    static bool playTrailer(const QString &url, const QString &title);

signals:
    void activeDownloadsChanged();
    void playerClosedChanged();
    // Every notification of the player, changed or not.
    void playerNotified();

private:
    explicit MediaActions(QObject *parent = nullptr);
    int activeDownloads_ = 0;
    int playerClosed_ = 0;
    bool playerHoldsRequest_ = false;
};

} // namespace velmora
