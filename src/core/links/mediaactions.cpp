/*
 * Links the pages to the player and download manager through static hooks, and reports state back
 * as signals of one shared object. A play call passes its request to the hook and spawns the
 * returned task, so true means only that a hook took it, not that playback began. The static
 * setters store the new value before they emit, so a directly connected slot already reads it.
 */
#include "core/links/mediaactions.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"

namespace velmora {

MediaActions::PlayHook MediaActions::onPlay;
MediaActions::AddDownloadsHook MediaActions::onAddDownloads;
MediaActions::PlayTrailerHook MediaActions::onPlayTrailer;

const PlayItem *PlayRequest::current() const
{
    // With two items, 0 and 1 pass while -1 and 2 give null; an empty list gives null for every
    // index.
    if (index < 0 || index >= items.size())
        return nullptr;
    // Points into this request's own list, so it must not outlive the request or a change to its
    // items.
    return &items[index];
}

PlayRequest PlayRequest::withIndex(int newIndex) const
{
    PlayRequest copy = *this;
    // Not range-checked here: a bad index shows up later as null from current().
    copy.index = newIndex;
    return copy;
}

std::optional<LinkLocator> AddDownload::locator() const
{
    return LinkLocator::fromJson(field(meta, "locator"));
}

std::optional<QString> AddDownload::positionKey() const
{
    const Json &v = field(meta, "positionKey");
    // The type check comes first because get_ref throws on a mismatched type.
    if (!v.is_string())
        return std::nullopt;
    return fromStd(v.get_ref<const std::string &>());
}

QString positionKeyOf(qint64 postId, const LinkLocator &locator)
{
    return positionKeyOf(postId, locator.seasonKey, locator.episodeName);
}

LinkLocator trailerLocator()
{
    return LinkLocator{std::nullopt, SubdubGroup::original, std::nullopt, QString()};
}

PlayRequest trailerRequest(const QString &url, const QString &title)
{
    PlayRequest r;
    r.postId = 0;
    r.title = QStringLiteral("تریلر ") + title;
    r.items = {PlayItem{url, std::nullopt, std::nullopt, QString(), std::nullopt, trailerLocator()}};
    r.index = 0;
    r.history = false;
    return r;
}

QString toString(LinkMode mode)
{
    return mode == LinkMode::play ? QStringLiteral("LinkMode.play") : QStringLiteral("LinkMode.download");
}

QString toString(LinkAccess access)
{
    switch (access) {
    case LinkAccess::ok: return QStringLiteral("LinkAccess.ok");
    case LinkAccess::login: return QStringLiteral("LinkAccess.login");
    case LinkAccess::vip: return QStringLiteral("LinkAccess.vip");
    }
    return QString();
}

MediaActions::MediaActions(QObject *parent) : QObject(parent) { }

MediaActions *MediaActions::instance()
{
    // Lives as long as the process: views may still read it while closing.
    static MediaActions *const object = new MediaActions;
    return object;
}

void MediaActions::setActiveDownloads(int count)
{
    MediaActions *self = instance();
    // An unchanged count emits nothing, so bindings are not re-evaluated for it.
    if (self->activeDownloads_ == count)
        return;
    self->activeDownloads_ = count;
    emit self->activeDownloadsChanged();
}

void MediaActions::notePlayerClosed()
{
    MediaActions *self = instance();
    ++self->playerClosed_;
    emit self->playerClosedChanged();
}

void MediaActions::notePlayerState(bool holdsRequest)
{
    MediaActions *self = instance();
    self->playerHoldsRequest_ = holdsRequest;
    emit self->playerNotified();
}

bool MediaActions::play(PlayRequest request)
{
    // Calling an empty std::function would throw, so absence is reported as false instead.
    if (!onPlay)
        return false;
    auto task = onPlay(std::move(request));
    spawn(std::move(task));
    return true;
}

bool MediaActions::playTrailer(const QString &url, const QString &title)
{
    if (!onPlayTrailer)
        return false;
    auto task = onPlayTrailer(url, title);
    spawn(std::move(task));
    return true;
}

} // namespace velmora
