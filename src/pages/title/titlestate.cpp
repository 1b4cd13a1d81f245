#include "pages/title/titlestate.h"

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

#include <chrono>

namespace velmora {

namespace {

constexpr std::chrono::seconds titleMaxAge{60};

SessionLink *linkOr(SessionLink *session)
{
    return session ? session : sessionLink.data();
}

} // namespace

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
        const std::optional<qint64> count = integer(field(post.json(), "im_rate_count"));
        if (count && *count > 0)
            line.count = QStringLiteral("(") + formatCount(*count) + QStringLiteral(")");
    }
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

std::optional<LinkLocator> resumeTargetOf(const std::vector<PlayedEntry> &played, qint64 postId, bool resume)
{
    if (!resume)
        return std::nullopt;
    for (const PlayedEntry &entry : played) {
        if (entry.postId != postId)
            continue;
        return LinkLocator::fromJson(entry.locator).value_or(LinkLocator{});
    }
    return std::nullopt;
}

QString postQueryKey(qint64 postId, bool signedIn)
{
    return QStringLiteral("post:%1:%2").arg(postId).arg(signedIn ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<Json> fetchPostDetail(QString url, qint64 postId)
{
    PostOptions options;
    options.body = Json::object();
    auto request = post(withQuery(url, {{QStringLiteral("id"), QString::number(postId)}}), std::move(options));
    const Json answer = co_await std::move(request);
    const std::vector<const Json *> posts = objList(field(answer, "posts"));
    if (posts.empty())
        throw StateError(QStringLiteral("not found"));
    co_return *posts.front();
}

QCoro::Task<Json> fetchRelatedPosts(QString url, qint64 postId)
{
    auto request = post(withQuery(url, {{QStringLiteral("parent"), QString::number(postId)}}));
    const Json answer = co_await std::move(request);
    Json posts = Json::array();
    for (const Json *o : objList(field(answer, "posts")))
        posts.push_back(*o);
    co_return posts;
}

TitleView::TitleView(PostDetail post, std::optional<LinkLocator> resume, QObject *parent)
    : QObject(parent), post_(std::move(post)), facts_(factsOf(post_)), resume_(std::move(resume)),
      saved_(post_.inWatchList())
{
    links_ = new LinksState(post_, resume_, this);
    connect(Prefs::instance(), &Prefs::changed, this, &TitleView::postChanged);
}

void TitleView::setPost(PostDetail post)
{
    post_ = std::move(post);
    facts_ = factsOf(post_);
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
    toggling_ = true;
    const bool was = saved_;
    saved_ = !was;
    emit savedChanged();
    RouteMap routes;
    if (const auto url = link->route(QStringLiteral("toggleto-watchlist")))
        routes.insert(QStringLiteral("toggleto-watchlist"), *url);
    QPointer<TitleView> self(this);
    const qint64 id = post_.id();
    try {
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

TitleState::TitleState(QObject *parent) : QObject(parent)
{
    query_ = new QueryBuilder(this);
    related_ = new QueryBuilder(this);
    connect(query_, &QueryBuilder::stateChanged, this, &TitleState::onQuery);
    connect(related_, &QueryBuilder::stateChanged, this, &TitleState::relatedChanged);
}

void TitleState::setSession(SessionLink *session)
{
    session_ = session;
}

SessionLink *TitleState::session() const
{
    return linkOr(session_.data());
}

void TitleState::setPostId(int id)
{
    if (id == postId_)
        return;
    postId_ = id;
    emit postIdChanged();
    describe();
}

void TitleState::setResume(bool resume)
{
    if (resume == resume_)
        return;
    resume_ = resume;
    emit resumeChanged();
}

void TitleState::componentComplete()
{
    building_ = false;
    describe();
}

void TitleState::describe()
{
    SessionLink *link = session();
    if (building_ || !link)
        return;
    if (postId_ <= 0) {
        // A poster whose post had no id: there is nothing to ask for, and
        // the page shows its error view rather than loading for ever.
        query_->setDescription({QStringLiteral("post:none"),
                                []() -> QCoro::Task<Json> {
                                    throw StateError(QStringLiteral("title without an id"));
                                    co_return Json();
                                },
                                {},
                                {}});
        return;
    }
    if (query_->queryKey().isEmpty()) {
        // The key carries the signed-in state: a sign-in or sign-out fetches
        // the title again, once. Connected before the query hears the link,
        // so the new key is set before the query would reload the old one.
        connect(link, &SessionLink::changed, this, &TitleState::describe);
        query_->setSession(link);
        related_->setSession(link);
    }
    const qint64 id = postId_;
    const auto route = [link](const QString &key) { return link->route(key).value_or(QString()); };
    query_->setDescription({postQueryKey(id, link->isLoggedIn()),
                            [url = route(QStringLiteral("post-single")), id] { return fetchPostDetail(url, id); },
                            titleMaxAge,
                            {}});
    related_->setDescription({QStringLiteral("related:%1").arg(id),
                              [url = route(QStringLiteral("related-posts")), id] { return fetchRelatedPosts(url, id); },
                              titleMaxAge,
                              {}});
}

void TitleState::onQuery()
{
    if (query_->state() != QueryBuilder::AsyncData) {
        // A reload that shows the loading view starts the view afresh.
        if (query_->state() == QueryBuilder::AsyncLoading && view_) {
            TitleView *old = std::exchange(view_, nullptr);
            emit viewChanged();
            retire(old);
        }
        return;
    }
    PostDetail detail = PostDetail::fromJson(makeRef(query_->value()));
    if (view_ && view_->detail().id() == detail.id()) {
        view_->setPost(std::move(detail));
        return;
    }
    TitleView *old = view_;
    std::optional<LinkLocator> target = resumeTargetOf(WatchHistory::played(), detail.id(), resume_);
    view_ = new TitleView(std::move(detail), std::move(target), this);
    emit viewChanged();
    retire(old);
}

void TitleState::retire(TitleView *view)
{
    // The items made for a view are let go while viewChanged is handled
    // and deleted later; the view goes after them (deferred deletions run
    // in the order asked), so no binding of theirs meets it gone.
    if (view)
        view->deleteLater();
}

TitleState::~TitleState()
{
    // The page's items outlive this state while the page is torn down.
    if (view_) {
        view_->setParent(nullptr);
        view_->deleteLater();
    }
}

QVariantList TitleState::related() const
{
    if (related_->state() != QueryBuilder::AsyncData)
        return {};
    // Each post as the roles of a post list, so that the cards read no raw key.
    const QHash<int, QByteArray> names = postRoleNames();
    QVariantList out;
    for (const Json *o : objList(related_->value())) {
        const Post post(makeRef(*o));
        QVariantMap roles;
        for (auto it = names.begin(); it != names.end(); ++it)
            roles.insert(QString::fromUtf8(it.value()), postRoleData(post, it.key()));
        out << roles;
    }
    return out;
}

} // namespace velmora
