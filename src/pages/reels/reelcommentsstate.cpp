/*
 * Loads, sends and likes the comments of one clip. start and more both run load, which asks for
 * the page in nextPage_ and appends its answer to the model; submit and toggleLike end in
 * load(true), which begins again at page 1. generation_ ties an answer to the list it was asked
 * for, and a QPointer tells, after an await, whether the panel still exists.
 */
#include "pages/reels/reelcommentsstate.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"
#include "core/net/request.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

namespace velmora {

ReelCommentsState::ReelCommentsState(QObject *parent) : QObject(parent)
{
    setSession(sessionLink.data());
}

void ReelCommentsState::setSession(SessionLink *session)
{
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session)
        connect(session, &SessionLink::changed, this, &ReelCommentsState::signedInChanged);
    emit signedInChanged();
}

void ReelCommentsState::setReelId(qint64 id)
{
    if (id == reelId_)
        return;
    // Only stores the id. load reads it when it builds its request, so it has to be set before
    // start.
    reelId_ = id;
    emit reelIdChanged();
}

void ReelCommentsState::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
    // canSend is announced by changed, not by textChanged, so a new text needs both signals.
    emit changed();
}

bool ReelCommentsState::canSend() const
{
    return !sending_ && !ecmaTrim(text_).isEmpty();
}

bool ReelCommentsState::signedIn() const
{
    return session_ && session_->isLoggedIn();
}

QString ReelCommentsState::route(const QString &key) const
{
    return session_ ? session_->route(key).value_or(QString()) : QString();
}

void ReelCommentsState::start()
{
    if (started_)
        return;
    started_ = true;
    spawn(load());
}

void ReelCommentsState::more()
{
    spawn(load());
}

QCoro::Task<> ReelCommentsState::load(bool reset)
{
    if (reset) {
        ++generation_;
        comments_.clear();
        nextPage_ = 1;
        // The load this reset overtakes returns without touching loading_, so the flag is cleared
        // here; left set, the check below would stop the new load.
        loading_ = false;
    }
    if (!nextPage_ || loading_)
        co_return;
    loading_ = true;
    emit changed();
    const int generation = generation_;
    QPointer<ReelCommentsState> self(this);
    try {
        PostOptions options;
        options.body = Json{{"reel_id", reelId_}, {"page", *nextPage_}, {"per_page", perPage}};
        auto request = post(route(QStringLiteral("reel-comments")), std::move(options));
        const Json answer = co_await std::move(request);
        if (!self || generation != self->generation_)
            co_return;
        std::vector<ReelComment> fresh;
        for (const Json *c : objList(field(answer, "comments")))
            fresh.push_back(ReelComment::fromJson(*c));
        comments_.append(std::move(fresh));
        // The service names the next page; without one the paging ends.
        nextPage_ = integer(field(answer, "next_page"));
    } catch (...) {
        // Silent: the same page is asked for again by the next "نظرات بیشتر".
    }
    // Failures arrive here too, past the check in the try block, so the same test is needed again
    // before a member is touched.
    if (!self || generation != self->generation_)
        co_return;
    loading_ = false;
    emit changed();
}

void ReelCommentsState::send()
{
    spawn(submit());
}

QCoro::Task<> ReelCommentsState::submit()
{
    const QString content = ecmaTrim(text_);
    if (content.isEmpty() || sending_)
        co_return;
    const QString url = route(QStringLiteral("send-reel-comment"));
    // Address and body are fixed now, so text typed while the request runs changes neither.
    const Json body{{"reel_id", reelId_}, {"content", content.toStdString()}};
    auto action = runPageAction(
        this, &ReelCommentsState::sending_, &ReelCommentsState::changed,
        [url, body] {
            PostOptions options;
            options.body = body;
            return post(url, std::move(options));
        },
        [](QPointer<ReelCommentsState> self, const Json &answer) -> QCoro::Task<> {
            // A refused comment keeps its text in the box for another try. The toast needs no
            // panel, so it comes before the test of self.
            if (boolean(field(answer, "error"))) {
                toast().show(velmora::text(field(answer, "message")).value_or(QStringLiteral("ارسال نظر ممکن نشد")));
                co_return;
            }
            if (!self)
                co_return;
            self->setText(QString());
            auto reloading = self->load(true);
            co_await std::move(reloading);
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(action);
}

void ReelCommentsState::like(int row)
{
    if (row < 0 || row >= comments_.count())
        return;
    if (!signedIn()) {
        toast().show(QStringLiteral("برای لایک ابتدا وارد شوید"));
        return;
    }
    // The id is passed rather than the row, since a reload during the request can empty or
    // renumber the rows.
    spawn(toggleLike(comments_.at(row).id));
}

QCoro::Task<> ReelCommentsState::toggleLike(qint64 id)
{
    // A second tap on the same comment is dropped until its first request has ended; other
    // comments can be liked meanwhile.
    if (likesPending_.contains(id))
        co_return;
    likesPending_.insert(id);
    QPointer<ReelCommentsState> self(this);
    try {
        PostOptions options;
        options.body = Json{{"id", id}};
        auto request = post(route(QStringLiteral("toggle-reel-comment-like")), std::move(options));
        co_await std::move(request);
    } catch (...) {
        // The reload below shows the service's word either way.
    }
    if (!self)
        co_return;
    likesPending_.remove(id);
    // Goes back to page 1 even when further pages had been loaded.
    auto reloading = load(true);
    co_await std::move(reloading);
}

} // namespace velmora
