/*
 * Turns one comment's JSON into the state a view binds to, and carries that comment's vote and
 * deletion to the service. setSource, setComment and setDepth lead to read, which parses the
 * fields, rebuilds the tree of reply states beneath and then signals both groups of properties.
 * Votes and deletions run as page actions, and the counts move only once an answer has come. A
 * deletion that went through travels up as listStale, from reply to parent, and is left to the
 * owner of the topmost item. The session has to be set before the comment, since read hands it
 * down to new replies.
 */
#include "pages/title/commentitemstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/links/linkgrouping.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/store/storage.h"
#include "pages/title/comments_p.h"
#include "state/session.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/rtl.h"
#include "ui/toastcontroller.h"

#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace velmora {

CommentItemState::CommentItemState(QObject *parent) : QObject(parent) { }

SessionLink *CommentItemState::session() const
{
    return comments::linkOr(session_);
}

void CommentItemState::setSource(const QVariant &source)
{
    source_ = source;
    read(variantToJson(source));
}

void CommentItemState::setComment(const Json &json)
{
    source_ = jsonToVariant(json);
    read(json);
}

// Depth decides whether replies are read at all, so a new one reads the kept raw object again. The
// same depth returns early and leaves the reply states and the signals alone.
void CommentItemState::setDepth(int depth)
{
    if (depth == depth_)
        return;
    depth_ = depth;
    read(raw_);
}

void CommentItemState::read(const Json &json)
{
    // The conditional yields a copy, so setDepth can pass raw_ itself. Anything but an object is
    // read as an empty object, which also drops the former comment's replies.
    raw_ = json.is_object() ? json : Json::object();
    comment_ = Comment::fromJson(raw_, std::min(depth_, maxCommentDepth));
    replies_.clear();
    std::vector<CommentItemState *> before = std::move(replyStates_);
    replyStates_.clear();
    // Replies past the depth the reader keeps are dropped with it.
    if (depth_ < maxCommentDepth) {
        for (const Json *reply : objList(field(raw_, "replies"))) {
            replies_.append(jsonToVariant(*reply));
            const QString id = str(field(*reply, "comment_ID")).value_or(QString());
            // A reply without an id matches nothing and gets a fresh state at each reading.
            // Nulling the entry of a state that is taken keeps two replies from sharing it: with
            // ids 7 and 7 and one kept state for 7, the first reply takes it and the second gets a
            // new one.
            auto kept = std::find_if(before.begin(), before.end(),
                                     [&](CommentItemState *s) { return s && !id.isEmpty() && s->commentId() == id; });
            CommentItemState *child = nullptr;
            if (kept != before.end()) {
                child = *kept;
                *kept = nullptr;
            } else {
                child = new CommentItemState(this);
                child->session_ = session_;
                QQmlEngine::setObjectOwnership(child, QQmlEngine::CppOwnership);
                connect(child, &CommentItemState::listStale, this, &CommentItemState::listStale);
            }
            // Set directly, as setDepth and setSource would each start a reading of their own.
            // Both come before read, which signals them as changed.
            child->depth_ = depth_ + 1;
            child->source_ = replies_.back();
            child->read(*reply);
            replyStates_.push_back(child);
        }
    }
    // What is left in before has no reply any more. The deferred deletion lets bindings move to
    // the new replyStates, on commentChanged below, before the objects go.
    for (CommentItemState *gone : before)
        if (gone)
            gone->deleteLater();
    // The counts come from the comment until a vote of this item answers.
    if (!votedHere_) {
        likes_ = comment_.like;
        dislikes_ = comment_.dislike;
    }
    if (!myVote_ && storage && !comment_.id.isEmpty())
        myVote_ = nonEmpty(field(storage->getObject(commentVotesKey), toStd(comment_.id)));
    emit commentChanged();
    emit itemChanged();
}

QString CommentItemState::bodyText() const
{
    // A reply names whom it answers before its text. Either starts at the
    // right of its column, a Latin text keeping its own order inside.
    const QString mention = replyTo().isEmpty() ? QString() : QStringLiteral("@") + replyTo() + QStringLiteral(" ");
    return rtlText(mention + content());
}

void CommentItemState::writeBody(QQuickTextDocument *document, const QColor &mentionColor) const
{
    QTextDocument *text = document ? document->textDocument() : nullptr;
    if (!text)
        return;
    const QString mention = replyTo().isEmpty() ? QString() : QStringLiteral("@") + replyTo() + QStringLiteral(" ");
    const QString written = mention + content();
    const QString body = bodyText();
    // The marks only add characters: follow the written text through the
    // body to find where the mention ends in it.
    qsizetype mentionEnd = 0;
    // given counts the mention's characters found, mentionEnd the body's characters passed. If the
    // body is one mark followed by "@Ali hi", the mark matches nothing, the five characters of
    // "@Ali " follow, and mentionEnd stops at 6, so the mark goes into the coloured run.
    for (qsizetype given = 0; given < mention.size() && mentionEnd < body.size(); ++mentionEnd) {
        if (body.at(mentionEnd) == written.at(given))
            ++given;
    }
    text->clear();
    QTextCursor cursor(text);
    QTextCharFormat plain = cursor.charFormat();
    QTextCharFormat named = plain;
    named.setForeground(mentionColor);
    cursor.insertText(body.left(mentionEnd), named);
    cursor.insertText(body.mid(mentionEnd), plain);
}

QList<QObject *> CommentItemState::replyStates() const
{
    return QList<QObject *>(replyStates_.begin(), replyStates_.end());
}

QVariantList CommentItemState::replyStateList() const
{
    QVariantList out;
    out.reserve(qsizetype(replyStates_.size()));
    for (CommentItemState *state : replyStates_)
        out.append(QVariant::fromValue(static_cast<QObject *>(state)));
    return out;
}

QString CommentItemState::timeText() const
{
    // In the client's own digits, as the counts beside it.
    return comment_.time ? latinDigits(*comment_.time) + QStringLiteral(" پیش") : QString();
}

bool CommentItemState::staff() const
{
    return comment_.role == QLatin1String("administrator") || comment_.role == QLatin1String("editor");
}

void CommentItemState::reveal()
{
    if (!revealed_) {
        revealed_ = true;
        emit itemChanged();
    }
}

void CommentItemState::setReplying(bool replying)
{
    if (replying_ != replying) {
        replying_ = replying;
        emit itemChanged();
    }
}

void CommentItemState::vote(const QString &action)
{
    spawn(sendVote(action));
}

// The action is taken by value because the coroutine can run on after the caller's string has
// gone. An unknown action or a vote under way ends silently; a vote already known is answered with
// a toast and no request.
QCoro::Task<> CommentItemState::sendVote(QString action)
{
    if (voting_ || (action != QLatin1String("like") && action != QLatin1String("dislike")))
        co_return;
    if (myVote_) {
        toast().show(QStringLiteral("قبلا به این نظر رای داده‌اید"));
        co_return;
    }
    const QString id = comment_.id;
    const QString url = comments::routeOf(session(), QStringLiteral("vote-comment"));
    auto voting = runPageAction(
        this, &CommentItemState::voting_, &CommentItemState::itemChanged,
        [url, id, action] {
            return postForm(url, Json{{"comment", toStd(id)}, {"action", toStd(action)}});
        },
        [id, action](CommentItemState *self, const Json &answer) {
            if (self) {
                if (const Json *votes = obj(field(answer, "votes"))) {
                    self->likes_ = integer(field(*votes, "like")).value_or(self->likes_);
                    self->dislikes_ = integer(field(*votes, "dislike")).value_or(self->dislikes_);
                } else if (action == QLatin1String("like")) {
                    ++self->likes_;
                } else {
                    ++self->dislikes_;
                }
                self->myVote_ = action;
                self->votedHere_ = true;
                emit self->itemChanged();
            }
            // Kept even when the item has gone: the vote was counted.
            if (storage) {
                // The map is read again when the answer comes, not when the vote is sent, so votes
                // that other comments stored in between are kept. A stored value that is no object
                // is replaced by a new map.
                Json votes = storage->getObject(commentVotesKey);
                if (!votes.is_object())
                    votes = Json::object();
                votes[toStd(id)] = toStd(action);
                storage->set(commentVotesKey, std::move(votes));
            }
        },
        {.whenGone = WhenGone::AnswerAndToast,
         .failureText = QStringLiteral("ثبت رای ممکن نشد"),
         .serverMessage = false});
    co_await std::move(voting);
}

void CommentItemState::remove()
{
    spawn(removeComment());
}

QCoro::Task<> CommentItemState::removeComment()
{
    if (removing_ || !comment_.canDelete)
        co_return;
    const QString id = comment_.id;
    const QPointer<CommentItemState> item(this);
    auto action = runPageAction(
        this, &CommentItemState::removing_, &CommentItemState::itemChanged,
        [item, id]() -> QCoro::Task<std::optional<Json>> {
            auto question =
                DialogService::instance()->confirm(QStringLiteral("حذف"), QStringLiteral("این نظر حذف شود؟"));
            const bool confirmed = co_await std::move(question);
            // The item can be destroyed while the question is open, hence the second look at it.
            // Returning nullopt ends the action with no request sent.
            if (!confirmed || !item)
                co_return std::nullopt;
            auto request = postForm(comments::routeOf(item->session(), QStringLiteral("delete-comment")),
                                    Json{{"commentId", toStd(id)}});
            co_return co_await std::move(request);
        },
        [](CommentItemState *self, const Json &answer) {
            const ActionAnswer outcome = readAction(answer, QStringLiteral("نظر حذف شد"));
            toast().show(outcome.toast);
            if (!outcome.refused)
                emit self->listStale();
        },
        {.failureText = QStringLiteral("خطا در حذف نظر"), .serverMessage = false});
    co_await std::move(action);
}

} // namespace velmora
