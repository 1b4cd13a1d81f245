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

void TitleState::setPostId(PostId id)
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
