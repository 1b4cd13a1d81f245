/*
 * Derives what the title page shows from one loaded PostDetail. Free functions build the facts
 * line, the cast and the notes as plain structs, and TitleView hands them to QML as strings, lists
 * and maps. The facts line is kept in facts_, while genres, notes and cast are rebuilt at each
 * read. The watch-list mark lives in saved_, apart from the post, so the toggle can flip it before
 * its request ends and put it back on failure.
 */
#include "pages/title/titleview.h"

#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/postlist.h"
#include "state/prefs.h"
#include "state/session.h"
#include "ui/furniture.h"

namespace velmora {

std::optional<QString> namesOf(const std::vector<Term> &terms)
{
    if (terms.empty())
        return std::nullopt;
    QStringList names;
    for (const Term &t : terms)
        names << t.name;
    return names.join(QStringLiteral("، "));
}

FactsLine factsOf(const PostDetail &post)
{
    FactsLine line;
    const std::optional<QString> score = post.post().imdbScore();
    if (hasScore(score)) {
        line.score = score;
        // The count appears only beside a shown score; a missing count, or one of zero or less,
        // leaves it empty.
        const std::optional<qint64> count = integer(field(post.json(), "im_rate_count"));
        if (count && *count > 0)
            line.count = QStringLiteral("(") + formatCount(*count) + QStringLiteral(")");
    }
    // The order of the calls below is the order of the texts; absent and empty ones are dropped.
    const auto add = [&](const std::optional<QString> &text) {
        if (text && !text->isEmpty())
            line.texts << *text;
    };
    add(namesOf(post.year()));
    add(namesOf(post.country()));
    if (const auto duration = post.imDuration())
        add(ecmaTrim(*duration));
    if (const auto age = post.ageRate())
        add(QStringLiteral("+") + *age);
    if (auto network = post.network()) {
        // "+Abc" becomes "Abc"; a lone "+" becomes empty and is then dropped by add.
        if (network->startsWith(QLatin1Char('+')))
            network->remove(0, 1);
        add(network);
    }
    return line;
}

QString roleLabelOf(const QString &taxonomy)
{
    if (taxonomy == u"actor")
        return QStringLiteral("بازیگر");
    if (taxonomy == u"director")
        return QStringLiteral("کارگردان");
    if (taxonomy == u"writer")
        return QStringLiteral("نویسنده");
    return {};
}

std::vector<CastEntry> castOf(const PostDetail &post)
{
    std::vector<CastEntry> out;
    for (const auto &list : {post.directorAgents(), post.agents(), post.writerAgents()}) {
        for (const Agent &a : list) {
            CastEntry e;
            e.id = a.id;
            e.name = a.name;
            e.role = roleLabelOf(a.taxonomy);
            e.thumb = a.thumb.value_or(QString());
            // An unknown taxonomy has an empty role label; the trim then removes the leading
            // blank, so " Name" becomes "Name".
            e.location = browseLink(a.taxonomy, a.id, ecmaTrim(e.role + QLatin1Char(' ') + a.name), true);
            out.push_back(std::move(e));
        }
    }
    return out;
}

std::vector<PostNote> notesOf(const std::optional<QString> &dubInfo, const std::optional<QString> &qualityInfo)
{
    std::vector<PostNote> out;
    const auto add = [&](const std::optional<QString> &text, const QString &kind, const QString &title) {
        const QString trimmed = text ? ecmaTrim(*text) : QString();
        if (!trimmed.isEmpty())
            out.push_back({kind, title, trimmed});
    };
    add(dubInfo, QStringLiteral("dub"), QStringLiteral("توضیحات دوبله"));
    add(qualityInfo, QStringLiteral("quality"), QStringLiteral("توضیحات کیفیت"));
    return out;
}

// facts_ and saved_ are read from post_, not from the moved-from argument. This works because the
// class declares post_ before them, so keep that order.
TitleView::TitleView(PostDetail post, std::optional<LinkLocator> resume, QObject *parent)
    : QObject(parent), post_(std::move(post)), facts_(factsOf(post_)), resume_(std::move(resume)),
      saved_(post_.inWatchList())
{
    links_ = new LinksState(post_, resume_, this);
    // title() depends on the preferences, so a change there is signalled as a post change and
    // bindings read the title again.
    connect(Prefs::instance(), &Prefs::changed, this, &TitleView::postChanged);
}

void TitleView::setPost(PostDetail post)
{
    post_ = std::move(post);
    facts_ = factsOf(post_);
    // The links get the new post before the signal, so a handler of postChanged finds both up to
    // date.
    links_->setPost(post_);
    emit postChanged();
}

QVariantMap TitleView::post() const
{
    return jsonToVariant(post_.json()).toMap();
}

QString TitleView::title() const
{
    return Prefs::instance()->titleOf(post_.json());
}

QString TitleView::shortTitle() const
{
    const QString s = post_.post().shortTitle().value_or(QString());
    // A short title equal to the shown title comes back empty, so the result is always a different
    // text or none.
    return s == title() ? QString() : s;
}

QVariantList TitleView::genres() const
{
    QVariantList out;
    for (const Term &t : post_.genre())
        out << QVariantMap{{QStringLiteral("name"), t.name},
                           {QStringLiteral("location"), browseLink(QStringLiteral("category"), t.id, t.name)}};
    return out;
}

QString TitleView::plot() const
{
    return ecmaTrim(post_.post().plot().value_or(QString()));
}

QVariantList TitleView::notes() const
{
    QVariantList out;
    for (const PostNote &n : notesOf(post_.post().dubInfo(), post_.post().qualityInfo()))
        out << QVariantMap{
            {QStringLiteral("kind"), n.kind}, {QStringLiteral("title"), n.title}, {QStringLiteral("text"), n.text}};
    return out;
}

QVariantList TitleView::cast() const
{
    QVariantList out;
    for (const CastEntry &e : castOf(post_))
        out << QVariantMap{{QStringLiteral("name"), e.name},
                           {QStringLiteral("role"), e.role},
                           {QStringLiteral("thumb"), e.thumb},
                           {QStringLiteral("location"), e.location}};
    return out;
}

QString TitleView::downloadMessage() const
{
    const Session *session = Session::current();
    return session ? session->settings().downloadMessage.value_or(QString()) : QString();
}

void TitleView::toggleWatchlist()
{
    spawn(toggleWatchlistTask());
}

QCoro::Task<> TitleView::toggleWatchlistTask()
{
    SessionLink *link = sessionLink.data();
    if (!link || !link->isLoggedIn()) {
        linkServices().toast(
            QStringLiteral("برای افزودن به واچ‌لیست ابتدا وارد شوید"));
        co_return;
    }
    // A tap while the toggle's request runs is ignored.
    if (toggling_)
        co_return;
    // Set before the await and cleared on both the success and the failure path; while it stays
    // set, every further tap is dropped.
    toggling_ = true;
    const bool was = saved_;
    saved_ = !was;
    emit savedChanged();
    RouteMap routes;
    if (const auto url = link->route(QStringLiteral("toggleto-watchlist")))
        routes.insert(QStringLiteral("toggleto-watchlist"), *url);
    // The view can be destroyed while the request runs, so after the await its members are reached
    // only through this guard. The local was lives in the coroutine's frame and stays valid.
    QPointer<TitleView> self(this);
    const qint64 id = post_.id();
    try {
        // The qualified name is needed: inside the class, plain toggleWatchlist finds the member,
        // which takes no arguments.
        auto request = velmora::toggleWatchlist(routes, id);
        co_await std::move(request);
        if (self)
            self->toggling_ = false;
        linkServices().toast(was ? QStringLiteral("از لیست تماشا حذف شد") : QStringLiteral("به لیست تماشا اضافه شد"));
    } catch (...) {
        if (self) {
            self->toggling_ = false;
            self->saved_ = was;
            emit self->savedChanged();
        }
        linkServices().toast(errorMessage(std::current_exception(), QStringLiteral("بعدا دوباره تلاش کنید!")));
    }
}

bool TitleView::hasTrailer() const
{
    return isWebLink(post_.trailer());
}

void TitleView::playTrailer()
{
    const std::optional<QString> url = post_.trailer();
    if (!url)
        return;
    // Only web addresses reach the player.
    if (!isWebLink(url) || !MediaActions::playTrailer(*url, title()))
        linkServices().toast(QStringLiteral("پلیر داخلی هنوز آماده نیست"));
}

} // namespace velmora
