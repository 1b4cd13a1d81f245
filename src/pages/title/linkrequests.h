#pragma once

#include "core/json/models.h"
#include "core/links/linkenums.h"
#include "core/links/mediaactions.h"
#include "core/system/externalapps.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// The records the links panel hands to the player and the download manager,
// and the keys they carry. Pure functions of their arguments.

// The decimal text of n, at least two characters ("05", "12", "123").
QString padTwo(qint64 n);
// "dl", the post id, the season key, the episode name, the group's value name
// and the quality joined with "_" (empty parts left out), then every run of
// white space removed.
QString downloadIdOf(qint64 postId, const LinkLocator &locator);
// The label of an episode: the season's label, " · " and the episode's name.
QString episodeLabelOf(const QString &seasonLabel, const QString &episodeName);

PlayItem toPlayItem(qint64 postId, const LinkItem &link, const LinkLocator &locator,
                    std::optional<QString> label = std::nullopt);

// The name a download is filed under: "short_title", else "movie_name", else
// the post title without a leading "دانلود".
QString downloadName(const PostDetail &detail);
AddDownload downloadRequest(const PostDetail &detail, const LinkItem &link, const LinkLocator &locator,
                            std::optional<QString> label = std::nullopt);

// What the link's own flags allow in a mode: the play flags when present,
// else the download flags; the sign-in flag is looked at first.
LinkAccess accessOf(const LinkItem &link, LinkMode mode);
// The address the chooser hands over: the stream in play mode when there is one.
std::optional<QString> chosenUrl(const LinkItem &link, LinkMode mode);

// The download addresses that may be copied (signed-in and access flags both
// true), in order.
QStringList copyableLinks(const std::vector<LinkItem> &links);
// "لینک کپی شد", or the count and " لینک کپی شد".
QString copiedText(int count);
// "به دانلودها اضافه شد", or the count and " فایل به دانلودها اضافه شد".
QString addedText(int count);

// One option of the link chooser.
struct ChooserOption
{
    bool disabled = false;
    bool featured = false;
    QString key;
    QString name;
    QString note;
    // A picture of the program's own, else a glyph of the icon font.
    QString image;
    int glyph = 0;
};

// The chooser's options in their order. `installed` tells whether a known
// program's executable is found; it is asked each time the chooser is built.
QList<ChooserOption> chooserOptions(LinkMode mode, const std::function<bool(const KnownApp &)> &installed);

} // namespace velmora
