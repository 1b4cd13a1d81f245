/*
 * Holds the draft of a comment or reply and posts it. Changes to the draft are announced through
 * formChanged, and the guest state follows the session link. Sending trims and checks the draft,
 * takes the writer's name and email from the form for a guest or from the account otherwise, and
 * runs the post as a page action tied to the busy flag. An accepted comment clears the text and
 * the spoiler mark but leaves the name, email and reply target.
 */
#include "pages/title/commentformstate.h"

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

namespace velmora {

CommentFormState::CommentFormState(QObject *parent) : QObject(parent)
{
    // A null session leaves the choice of link to linkOr(), and makes the signal connection from
    // the start.
    setSession(nullptr);
}

SessionLink *CommentFormState::session() const
{
    return comments::linkOr(session_);
}

void CommentFormState::setSession(SessionLink *session)
{
    session_ = session;
    // Dropped before connecting again, or the former link would go on raising guestChanged.
    disconnect(sessionChanged_);
    // `this->` is needed because the parameter hides the method; the link connected is the
    // resolved one, even when the argument is null.
    if (SessionLink *link = this->session())
        sessionChanged_ = connect(link, &SessionLink::changed, this, &CommentFormState::guestChanged);
    emit guestChanged();
}

std::optional<UserInfo> CommentFormState::currentUser() const
{
    // A `user` function, when set, takes precedence over the process's session.
    if (user)
        return user();
    if (Session *s = Session::current())
        return s->user();
    return std::nullopt;
}

void CommentFormState::setPostId(PostId postId)
{
    // Signals only a real change, which keeps a two-way QML binding from looping; the setters
    // below do the same.
    if (postId_ != postId) {
        postId_ = postId;
        emit formChanged();
    }
}

void CommentFormState::setReplyId(const QString &id)
{
    if (replyId_ != id) {
        replyId_ = id;
        emit formChanged();
    }
}

void CommentFormState::setReplyAuthor(const QString &author)
{
    if (replyAuthor_ != author) {
        replyAuthor_ = author;
        emit formChanged();
    }
}

void CommentFormState::setText(const QString &text)
{
    if (text_ != text) {
        text_ = text;
        emit formChanged();
    }
}

void CommentFormState::setName(const QString &name)
{
    if (name_ != name) {
        name_ = name;
        emit formChanged();
    }
}

void CommentFormState::setEmail(const QString &email)
{
    if (email_ != email) {
        email_ = email;
        emit formChanged();
    }
}

void CommentFormState::setSpoiler(bool spoiler)
{
    if (spoiler_ != spoiler) {
        spoiler_ = spoiler;
        emit formChanged();
    }
}

bool CommentFormState::guest() const
{
    SessionLink *link = session();
    // Having no link counts as being a guest.
    return !(link && link->isLoggedIn());
}

bool CommentFormState::canSend() const
{
    // Trims as submit() does, so a draft of blanks can't be sent.
    return !ecmaTrim(text_).isEmpty();
}

QString CommentFormState::hint() const
{
    return isReply() ? QStringLiteral("پاسخ به ") + replyAuthor_ + QStringLiteral("…")
                     : QStringLiteral("نظر خود را درباره این عنوان بنویسید…");
}

QString CommentFormState::sendLabel() const
{
    return isReply() ? QStringLiteral("ارسال پاسخ") : QStringLiteral("ارسال نظر");
}

void CommentFormState::send()
{
    spawn(submit());
}

QCoro::Task<> CommentFormState::submit()
{
    const QString content = ecmaTrim(text_);
    // A second send while one is running ends here, so the comment isn't posted twice.
    if (content.isEmpty() || busy_)
        co_return;
    QString userName;
    QString userEmail;
    if (guest()) {
        userName = ecmaTrim(name_);
        userEmail = ecmaTrim(email_);
        if (userName.isEmpty() || userEmail.isEmpty()) {
            toast().show(QStringLiteral("نام و ایمیل را وارد کنید"));
            co_return;
        }
    } else if (const std::optional<UserInfo> account = currentUser()) {
        // Missing account details are sent as empty strings rather than stopping the comment.
        userName = account->displayName().value_or(QString());
        userEmail = account->userEmail().value_or(QString());
    }
    const QString url = comments::routeOf(session(), QStringLiteral("send-comment"));
    // A copy of the form at this moment: typing during the request doesn't alter what is posted.
    const Json fields{{"content", toStd(content)}, {"userName", toStd(userName)}, {"userEmail", toStd(userEmail)},
                      {"parent", toStd(replyId_)}, {"spoiler", spoiler_},         {"postID", postId_}};
    // An answer for a form that has gone is dropped.
    auto action = runPageAction(
        this, &CommentFormState::busy_, &CommentFormState::formChanged, [url, fields] { return postForm(url, fields); },
        [](CommentFormState *self, const Json &answer) {
            const ActionAnswer outcome = readAction(answer, QStringLiteral("نظر شما ثبت شد"));
            toast().show(outcome.toast);
            // A refusal keeps the draft, so the user can correct it and send again.
            if (outcome.refused)
                return;
            // Written directly rather than through the setters, so that one formChanged covers
            // both fields before accepted() goes out.
            self->text_.clear();
            self->spoiler_ = false;
            emit self->formChanged();
            emit self->accepted();
        });
    co_await std::move(action);
}

} // namespace velmora
