#pragma once

#include "core/links/linkenums.h"
#include "core/links/mediaactions.h"
#include "pages/title/linkrequests.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// What the links panel reaches outside itself. The process-wide set talks to
// the router, the toast layer, the clipboard, the dialog service and the
// external programs; tests put in their own and record the calls.
struct LinkServices
{
    std::function<void(const QString &location)> navigate;
    std::function<void(const QString &text)> toast;
    std::function<QCoro::Task<>(QString text)> copyText;
    std::function<bool(const KnownApp &app)> installed;
    std::function<QCoro::Task<>(QString id, QString url)> openInApp;
    std::function<QCoro::Task<bool>(QString url)> openExternal;
    // The chooser: the key of the option tapped, absent when it was closed
    // without one.
    std::function<QCoro::Task<std::optional<QString>>(QVariantMap properties)> chooser;
    std::function<bool()> freeMode;
};
LinkServices &linkServices();
LinkServices platformLinkServices();

// The chooser's file in the title page's module.
QUrl linkActionDialogSource();

// Whether a server link may reach the player, the download manager or the
// browser: an http or https address.
bool isWebLink(const std::optional<QString> &url);
// The link with every address that is not a web address taken out.
LinkItem webLinksOnly(LinkItem link);
// The link has a stream or a download address.
bool isPlayable(const LinkItem &link);
// The download flags are both true.
bool mayDownload(const LinkItem &link);
// The play flags (the download flags where absent) are both true.
bool mayPlay(const LinkItem &link);

// One chooser option as the dialog shows it.
QVariantMap optionMap(const ChooserOption &option);
// The chooser's properties: "mode" ("play" or "download"), "heading", "title",
// "info" (the info texts without the empty ones joined with " · ") and
// "options".
QVariantMap chooserProperties(LinkMode mode, const QString &title, const QStringList &info,
                              const QList<ChooserOption> &options);

// The links panel's hand-offs: the access guard, the chooser, copying, and
// handing requests to the player and the download manager. It holds no state.
class LinkActions
{
public:
    // True when the user may go on; otherwise it has navigated to sign in or
    // to the subscription page, or toasted the free-mode notice.
    bool guard(const LinkItem &link, LinkMode mode) const;
    // Opens the chooser for the link (after the guard) and runs the option
    // tapped; returns at once.
    void choose(LinkMode mode, const LinkItem &link, const QStringList &info, std::function<void()> onDownload,
                std::function<void()> onPlay, const QString &title) const;
    QCoro::Task<> chooseAndRun(LinkMode mode, LinkItem link, QStringList info, std::function<void()> onDownload,
                               std::function<void()> onPlay, QString title) const;
    QCoro::Task<> copyText(QString text) const;
    // Copies the usable download addresses, one a line.
    QCoro::Task<> copy(std::vector<LinkItem> links) const;
    QCoro::Task<> startDownloads(QList<AddDownload> requests) const;
    void play(PlayRequest request) const;
};

} // namespace velmora
