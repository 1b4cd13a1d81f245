/*
 * Builds the records handed to the player and the download manager from a link and its locator,
 * and decides what the link's own flags allow. The locator (season, episode, group, quality) feeds
 * the download id and the position key, so changing how it is read changes both. Play values fall
 * back to the download ones where they are absent. The chooser options built at the end carry keys
 * that LinkActions::chooseAndRun acts on.
 */
#include "pages/title/linkrequests.h"

#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"

namespace velmora {

namespace {

// An absent flag counts as false, so a link without flags is treated as not signed in.
bool isSet(const std::optional<bool> &flag)
{
    return flag.value_or(false);
}

QString joinPresent(const QStringList &parts, const QString &separator)
{
    QStringList present;
    for (const QString &p : parts)
        if (!p.isEmpty())
            present << p;
    return present.join(separator);
}

} // namespace

QString padTwo(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString downloadIdOf(qint64 postId, const LinkLocator &locator)
{
    // A film has no season or episode, and those parts vanish together with their separators: post
    // 42 with group name "g" and quality "720p WEB" ends as "dl_42_g_720pWEB".
    const QString joined =
        joinPresent({QStringLiteral("dl"), QString::number(postId), locator.seasonKey.value_or(QString()),
                     locator.episodeName.value_or(QString()), valueName(locator.group), locator.quality},
                    QStringLiteral("_"));
    QString out;
    out.reserve(joined.size());
    // White space goes after joining, so it is also removed inside names; two names that differ
    // only in white space give the same id.
    for (QChar c : joined)
        if (!isEcmaSpace(c.unicode()))
            out.append(c);
    return out;
}

QString episodeLabelOf(const QString &seasonLabel, const QString &episodeName)
{
    return seasonLabel + QStringLiteral(" · ") + episodeName;
}

PlayItem toPlayItem(qint64 postId, const LinkItem &link, const LinkLocator &locator, std::optional<QString> label)
{
    PlayItem item;
    // The address and the subtitle fall back separately, so a stream without its own subtitle
    // carries the download's.
    item.url = link.playLink ? *link.playLink : link.link.value_or(QString());
    item.subtitleUrl = link.playSubtitleLink ? link.playSubtitleLink : link.subtitleLink;
    item.label = std::move(label);
    item.positionKey = positionKeyOf(postId, locator);
    // Only an episode gets a seen key; a film leaves the field at its default.
    if (locator.episodeName)
        item.seenKey = seenKeyOf(locator.seasonKey.value_or(QString()), *locator.episodeName);
    item.locator = locator;
    return item;
}

QString downloadName(const PostDetail &detail)
{
    const Post post = detail.post();
    if (auto t = post.shortTitle())
        return *t;
    if (auto t = post.movieName())
        return *t;
    return withoutDownloadWord(post.postTitle());
}

AddDownload downloadRequest(const PostDetail &detail, const LinkItem &link, const LinkLocator &locator,
                            std::optional<QString> label)
{
    const QString name = downloadName(detail);
    QString suffix;
    if (detail.isSerial()) {
        // Both numbers are needed for the short form: season 2 and episode 5 give " - S02E05". If
        // either is missing, the label is used, or the episode name when there is no label.
        const auto season = firstNumber(locator.seasonKey);
        const auto episode = firstNumber(locator.episodeName);
        if (season && episode)
            suffix = QStringLiteral(" - S") + padTwo(*season) + u'E' + padTwo(*episode);
        else
            suffix = QStringLiteral(" - ") + (label ? *label : locator.episodeName.value_or(QString()));
    }
    const QString brackets = joinPresent({locator.quality, subdubLabel(locator.group)}, QStringLiteral(" - "));

    AddDownload out;
    out.id = downloadIdOf(detail.id(), locator);
    // An absent address becomes an empty text; LinkActions::startDownloads removes such a request.
    out.url = link.link.value_or(QString());
    out.subtitleUrl = link.subtitleLink;
    // With name "N", the suffix above, quality "1080p" and language label "L" this gives "N -
    // S02E05 [1080p - L]".
    out.fileName = name + suffix + QStringLiteral(" [") + brackets + u']';
    out.title = name;
    // Moved only here, because the suffix above still reads the label.
    out.label = std::move(label);
    out.thumbnail = detail.post().thumbnail();
    out.postId = detail.id();
    out.meta = Json::object();
    out.meta["locator"] = locator.toJson();
    // Computed as in toPlayItem, so a download and a stream of the same locator share one position
    // key.
    out.meta["positionKey"] = positionKeyOf(detail.id(), locator).toStdString();
    // The title's names, so that the downloads page shows the one the title
    // language setting asks for.
    const Post post = detail.post();
    Json names = Json::object();
    if (const auto movieName = post.movieName())
        names["movieName"] = movieName->toStdString();
    if (const auto shortTitle = post.shortTitle())
        names["shortTitle"] = shortTitle->toStdString();
    names["postTitle"] = post.postTitle().toStdString();
    out.meta["names"] = std::move(names);
    return out;
}

LinkAccess accessOf(const LinkItem &link, LinkMode mode)
{
    // Each play flag that is present replaces its download flag, even when it is false:
    // isLoginPlay false with isLogin true gives login in play mode. The two flags are picked
    // independently.
    const bool play = mode == LinkMode::play;
    const bool signedIn = isSet(play && link.isLoginPlay ? link.isLoginPlay : link.isLogin);
    const bool access = isSet(play && link.hasAccessPlay ? link.hasAccessPlay : link.hasAccess);
    if (!signedIn)
        return LinkAccess::login;
    return access ? LinkAccess::ok : LinkAccess::vip;
}

std::optional<QString> chosenUrl(const LinkItem &link, LinkMode mode)
{
    // Looks at addresses only; whether the user may use the result is for accessOf to say.
    if (mode == LinkMode::play && link.playLink)
        return link.playLink;
    return link.link;
}

QStringList copyableLinks(const std::vector<LinkItem> &links)
{
    QStringList out;
    for (const LinkItem &l : links)
        if (isSet(l.isLogin) && isSet(l.hasAccess) && l.link)
            out << *l.link;
    return out;
}

QString copiedText(int count)
{
    return count == 1 ? QStringLiteral("لینک کپی شد") : QString::number(count) + QStringLiteral(" لینک کپی شد");
}

QString addedText(int count)
{
    return count == 1 ? QStringLiteral("به دانلودها اضافه شد")
                      : QString::number(count) + QStringLiteral(" فایل به دانلودها اضافه شد");
}

QList<ChooserOption> chooserOptions(LinkMode mode, const std::function<bool(const KnownApp &)> &installed)
{
    const bool play = mode == LinkMode::play;
    QList<ChooserOption> out;

    ChooserOption internal;
    internal.featured = true;
    // The keys "internal", "browser" and "copy" are compared literally in
    // LinkActions::chooseAndRun, so both places must change together.
    internal.key = QStringLiteral("internal");
    internal.name = play ? QStringLiteral("پلیر داخلی") : QStringLiteral("دانلود منیجر داخلی");
    internal.note = play ? QStringLiteral("پیشنهادی · پخش همه فرمت‌ها")
                         : QStringLiteral("پیشنهادی · چند اتصال همزمان و ادامه دانلود");
    internal.image = QStringLiteral("assets/img/logo.png");
    out << internal;

    static const QStringList alwaysListed{QStringLiteral("vlc"), QStringLiteral("potplayer"),
                                          QStringLiteral("kmplayer"), QStringLiteral("idm")};
    const AppKind kind = play ? AppKind::player : AppKind::downloader;
    for (const KnownApp &app : knownApps()) {
        if (app.kind != kind)
            continue;
        // The kind is tested first, so the callback is asked only about programs that fit the
        // mode. Without a callback each program counts as not found.
        const bool found = installed && installed(app);
        if (!found && !alwaysListed.contains(app.id))
            continue;
        ChooserOption o;
        // A program from the list above stays visible when it is not found, but disabled, and
        // chooseAndRun refuses a disabled option.
        o.disabled = !found;
        o.key = app.id;
        o.name = app.name;
        o.note = found ? QStringLiteral("نصب شده") : QStringLiteral("نصب نیست");
        if (app.id == u"vlc")
            o.image = QStringLiteral("assets/img/vlc.png");
        else
            o.glyph = play ? 62437 : 62087;
        out << o;
    }

    // The browser is offered for downloads only; play mode goes straight on to copying.
    if (!play) {
        ChooserOption browser;
        browser.key = QStringLiteral("browser");
        browser.name = QStringLiteral("مرورگر");
        browser.note = QStringLiteral("دانلود با مرورگر");
        browser.glyph = 62266;
        out << browser;
    }

    ChooserOption copy;
    copy.key = QStringLiteral("copy");
    copy.name = QStringLiteral("کپی لینک");
    copy.note = QStringLiteral("برای برنامه‌های دیگر");
    copy.glyph = 62034;
    out << copy;
    return out;
}

} // namespace velmora
