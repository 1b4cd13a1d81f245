/*
 * Holds the settings the home page is built from and hands out the parts QML reads. setSettings()
 * stores them and passes the blocks to the row model, while the tiles and the announcement are
 * turned into maps on each read. takeAnnouncement() and announcementClosed() share one store,
 * through which the gate decides and counts.
 */
#include "pages/home/homepagestate.h"

#include "core/base/tasks.h"
#include "core/system/externalapps.h"
#include "state/session.h"

#include <QCoroTask>

namespace velmora {

HomePageState::HomePageState(QObject *parent) : QObject(parent), blocks_(this)
{
    if (Session *session = Session::current())
        setSettings(session->settings());
}

void HomePageState::setSettings(const AppSettings &settings)
{
    settings_ = settings;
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
    return {{QStringLiteral("title"), a.title.value_or(QString())},
            {QStringLiteral("content"), a.content.value_or(QString())},
            {QStringLiteral("image"), a.image.value_or(QString())},
            {QStringLiteral("buttonText"), a.buttonText.value_or(QStringLiteral("متوجه شدم"))},
            {QStringLiteral("buttonUrl"), isWebLink(url) ? url : QString()}};
}

Storage *HomePageState::store() const
{
    // A store that was set but has since been destroyed reads as null here, and the process-wide
    // one takes over.
    return store_ ? store_.data() : storage.data();
}

bool HomePageState::takeAnnouncement()
{
    if (announcementTaken_ || !settings_.announcement || !store())
        return false;
    // Set before the gate is asked, so an answer of "not due" also uses up the page's one
    // question; a missing announcement or store does not.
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
            // The address is a parameter, not a capture, so the coroutine keeps its own copy while
            // it waits.
            auto opened = openExternal(url);
            co_await std::move(opened);
        }(link.trimmed()));
}

} // namespace velmora
