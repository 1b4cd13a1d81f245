/*
 * Carries a tapped link of the links panel to its destination and reaches the rest of the program
 * through a table of replaceable functions. A link passes the address filter, then the access
 * guard, then the chooser; the key that comes back picks the caller's callback, the browser, the
 * clipboard or an external program. The table is one process-wide object shared by the methods
 * here, so an entry replaced in it changes later calls. The coroutines take their arguments by
 * value, because they can still be running after the caller has returned.
 */
#include "pages/title/linkactions.h"

#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/system/externalapps.h"
#include "state/session.h"
#include "ui/dialogservice.h"
#include "ui/routerscope.h"
#include "ui/toastcontroller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace velmora {

LinkServices platformLinkServices()
{
    LinkServices s;
    s.navigate = [](const QString &location) { RouterScope::instance()->go(location); };
    s.toast = [](const QString &text) { toast().show(text); };
    s.copyText = [](QString text) -> QCoro::Task<> {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
        // The co_return is what makes this lambda a coroutine; nothing in it suspends, and without
        // a clipboard it still completes normally.
        co_return;
    };
    s.installed = [](const KnownApp &app) { return findApp(app).has_value(); };
    s.openInApp = [](QString id, QString url) { return velmora::openInApp(std::move(id), std::move(url)); };
    s.openExternal = [](QString url) { return velmora::openExternal(std::move(url)); };
    s.chooser = [](QVariantMap properties) -> QCoro::Task<std::optional<QString>> {
        auto dialog = DialogService::instance()->form(linkActionDialogSource(), std::move(properties), true);
        const std::optional<QVariantMap> answer = co_await std::move(dialog);
        if (!answer)
            co_return std::nullopt;
        // A closed dialog gives no answer at all, while an answer may lack a key; both end as an
        // absent choice, so the caller has one case to test.
        const QString key = answer->value(QStringLiteral("key")).toString();
        co_return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    };
    s.freeMode = [] {
        // Without a current session free mode counts as off.
        const Session *session = Session::current();
        return session && session->freeMode();
    };
    return s;
}

LinkServices &linkServices()
{
    // Built on the first call and kept for the rest of the process. The reference handed out can
    // be written to, which is how tests replace entries.
    static LinkServices services = platformLinkServices();
    return services;
}

QUrl linkActionDialogSource()
{
    return QUrl(QStringLiteral("qrc:/Velmora/Pages/Title/LinkActionDialog.qml"));
}

bool isWebLink(const std::optional<QString> &url)
{
    return url && isWebUrl(*url);
}

LinkItem webLinksOnly(LinkItem link)
{
    // The pointers reach into the by-value parameter, so the caller's link keeps its addresses.
    for (std::optional<QString> *url : {&link.link, &link.subtitleLink, &link.playLink, &link.playSubtitleLink})
        if (!isWebLink(*url))
            url->reset();
    return link;
}

bool isPlayable(const LinkItem &link)
{
    return link.playLink.has_value() || link.link.has_value();
}

bool mayDownload(const LinkItem &link)
{
    return accessOf(link, LinkMode::download) == LinkAccess::ok;
}

bool mayPlay(const LinkItem &link)
{
    return accessOf(link, LinkMode::play) == LinkAccess::ok;
}

QVariantMap optionMap(const ChooserOption &option)
{
    return {{QStringLiteral("disabled"), option.disabled}, {QStringLiteral("featured"), option.featured},
            {QStringLiteral("key"), option.key},           {QStringLiteral("name"), option.name},
            {QStringLiteral("note"), option.note},         {QStringLiteral("image"), option.image},
            {QStringLiteral("glyph"), option.glyph}};
}

QVariantMap chooserProperties(LinkMode mode, const QString &title, const QStringList &info,
                              const QList<ChooserOption> &options)
{
    // Empty texts are dropped before joining, so that "A", "" and "B" give "A · B" without a
    // doubled separator.
    QStringList shown;
    for (const QString &text : info)
        if (!text.isEmpty())
            shown << text;
    QVariantList list;
    for (const ChooserOption &option : options)
        list << optionMap(option);
    const bool play = mode == LinkMode::play;
    return {{QStringLiteral("mode"), play ? QStringLiteral("play") : QStringLiteral("download")},
            {QStringLiteral("heading"), play ? QStringLiteral("پخش با") : QStringLiteral("دانلود با")},
            {QStringLiteral("title"), title},
            {QStringLiteral("info"), shown.join(QStringLiteral(" · "))},
            {QStringLiteral("options"), list}};
}

bool LinkActions::guard(const LinkItem &link, LinkMode mode) const
{
    const LinkServices &s = linkServices();
    switch (accessOf(link, mode)) {
    case LinkAccess::ok: return true;
    case LinkAccess::login: s.navigate(QStringLiteral("/auth")); return false;
    case LinkAccess::vip:
        // Only the subscription case depends on free mode: there the user stays on the page and
        // sees a toast. An unset freeMode entry counts as off.
        if (s.freeMode && s.freeMode())
            s.toast(QStringLiteral("این لینک در حال حاضر در دسترس نیست"));
        else
            s.navigate(QStringLiteral("/vip"));
        return false;
    }
    return false;
}

void LinkActions::choose(LinkMode mode, const LinkItem &link, const QStringList &info, std::function<void()> onDownload,
                         std::function<void()> onPlay, const QString &title) const
{
    spawn(chooseAndRun(mode, link, info, std::move(onDownload), std::move(onPlay), title));
}

QCoro::Task<> LinkActions::chooseAndRun(LinkMode mode, LinkItem link, QStringList info,
                                        std::function<void()> onDownload, std::function<void()> onPlay,
                                        QString title) const
{
    link = webLinksOnly(std::move(link));
    const std::optional<QString> url = chosenUrl(link, mode);
    // The guard comes first in the condition, so a user without access is sent on even when the
    // link has no address. With access but no address nothing happens.
    if (!guard(link, mode) || !url)
        co_return;
    const LinkServices &s = linkServices();
    const QList<ChooserOption> options = chooserOptions(mode, s.installed);
    auto dialog = s.chooser(chooserProperties(mode, title, info, options));
    const std::optional<QString> key = co_await std::move(dialog);
    if (!key)
        co_return;
    // The key is looked up in the same list the chooser was given; an unknown key or a disabled
    // option runs nothing.
    const auto chosen =
        std::find_if(options.begin(), options.end(), [&](const ChooserOption &o) { return o.key == *key; });
    if (chosen == options.end() || chosen->disabled)
        co_return;
    if (chosen->key == u"internal") {
        const std::function<void()> &action = mode == LinkMode::play ? onPlay : onDownload;
        if (action)
            action();
    } else if (chosen->key == u"browser") {
        auto open = s.openExternal(*url);
        co_await std::move(open);
    } else if (chosen->key == u"copy") {
        auto copied = copyText(*url);
        co_await std::move(copied);
        linkServices().toast(copiedText(1));
    } else {
        // Any other key is the id of a known program. Whatever is thrown while starting it ends
        // here as a toast instead of leaving the coroutine.
        try {
            auto started = s.openInApp(chosen->key, *url);
            co_await std::move(started);
        } catch (...) {
            linkServices().toast(QStringLiteral("اجرای برنامه ممکن نشد"));
        }
    }
}

QCoro::Task<> LinkActions::copyText(QString text) const
{
    auto copied = linkServices().copyText(std::move(text));
    co_await std::move(copied);
}

QCoro::Task<> LinkActions::copy(std::vector<LinkItem> links) const
{
    const QStringList urls = copyableLinks(links);
    // With nothing to copy, the first link's guard tells the user why by navigating or toasting;
    // it does nothing when that link's flags allow downloading.
    if (urls.isEmpty()) {
        if (!links.empty())
            guard(links.front(), LinkMode::download);
        co_return;
    }
    auto copied = copyText(urls.join(QLatin1Char('\n')));
    co_await std::move(copied);
    linkServices().toast(copiedText(int(urls.size())));
}

QCoro::Task<> LinkActions::startDownloads(QList<AddDownload> requests) const
{
    // Only web addresses reach the download manager.
    requests.removeIf([](const AddDownload &r) { return !isWebLink(r.url); });
    if (requests.isEmpty())
        co_return;
    // The hook may be unset, and calling an empty std::function would throw.
    if (!MediaActions::onAddDownloads) {
        linkServices().toast(QStringLiteral("دانلود منیجر هنوز آماده نیست"));
        co_return;
    }
    // Counted before the list is moved away, since the toast afterwards needs the number.
    const int count = int(requests.size());
    try {
        auto added = MediaActions::onAddDownloads(std::move(requests));
        co_await std::move(added);
        linkServices().toast(addedText(count));
    } catch (...) {
        linkServices().toast(QStringLiteral("افزودن به دانلودها ممکن نشد"));
    }
}

void LinkActions::play(PlayRequest request) const
{
    if (!MediaActions::play(std::move(request)))
        linkServices().toast(QStringLiteral("پلیر داخلی هنوز آماده نیست"));
}

} // namespace velmora
