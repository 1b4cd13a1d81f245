/*
 * Fetches, shows and changes the comments of one title. A page's JSON goes from fetchCommentsPage
 * into a PagedList, CommentRows mirrors that list for the view, and CommentsState makes a
 * CommentItemState for a row when it is read, keyed by comment id so that it survives a reload. A
 * deletion resets the list around its thread: the old rows stay until the new page is in, and the
 * view is then told which row to return to. The form works apart from the list and reports a sent
 * comment through accepted. Requests take their address from the object's own session link or else
 * from the shared one.
 */
#include "pages/title/comments.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/links/linkgrouping.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/store/storage.h"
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

namespace {

QString routeOf(SessionLink *session, const QString &key)
{
    // A missing key sends to an empty address, which fails like any request.
    return session ? session->route(key).value_or(QString()) : QString();
}

// The object's own link wins while it lives. The result can still be null when neither link
// exists, so callers have to test it, as routeOf and guest do.
SessionLink *linkOr(const QPointer<SessionLink> &own)
{
    return own ? own.data() : sessionLink.data();
}

} // namespace

// The session pointer is taken by value and used only before the first wait, so a session that
// goes while the request runs does not disturb the reading of the answer.
QCoro::Task<PageResult> fetchCommentsPage(QPointer<SessionLink> session, qint64 postId, int page)
{
    const QString url = routeOf(session, QStringLiteral("post-comments"));
    auto request = postForm(url, Json{{"postId", postId}, {"page", page}, {"order", 1}});
    Json answer = co_await std::move(request);
    PageResult result;
    result.total = integer(field(answer, "total"));
    // More only while the service names a next page (false, null or a
    // text that is no number name none).
    result.hasMore = boolean(field(answer, "has_more")) && integer(field(answer, "next_page")).has_value();
    // The comments are moved out of the answer: neither copied nor read
    // into records that the list never uses.
    if (answer.is_object()) {
        if (const auto list = answer.find("comments");
            list != answer.end() && (list->is_array() || list->is_object())) {
            // The comments may come as an array or as an object; of an object the values are taken
            // and the keys dropped. Entries that are not objects are skipped, so fewer items than
            // the reserved size can result.
            result.items.reserve(list->size());
            for (Json &item : *list)
                if (item.is_object())
                    result.items.push_back(std::move(item));
        }
    }
    co_return result;
}

// ---- the list ----

CommentRows::CommentRows(CommentsState *owner, PagedList *list)
    : QAbstractListModel(owner), owner_(owner), list_(list), generation_(list->generation())
{
    // Each begin call needs its own end call. While holding, neither is passed on from the list's
    // signals: swap makes its own pairs instead.
    connect(list_, &PagedList::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        if (!holding_)
            beginInsertRows({}, first, last);
    });
    connect(list_, &PagedList::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (holding_) {
            swap();
            return;
        }
        // made_ and count_ are brought up to date before endInsertRows, because the view may read
        // the new rows from within that call. Rows 10 to 19 add ten null entries at position 10,
        // and the entries after them move along with their rows.
        made_.insert(made_.begin() + first, size_t(last - first + 1), nullptr);
        count_ = list_->count();
        endInsertRows();
        emit countChanged();
    });
    connect(list_, &PagedList::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // All of them, for a reset: held until its first page comes.
        if (list_->generation() != generation_) {
            holding_ = true;
            return;
        }
        if (!holding_)
            beginRemoveRows({}, first, last);
    });
    connect(list_, &PagedList::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (holding_)
            return;
        made_.erase(made_.begin() + first, made_.begin() + last + 1);
        count_ = list_->count();
        endRemoveRows();
        emit countChanged();
    });
    connect(list_, &PagedList::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!holding_)
            emit dataChanged(index(from.row()), index(to.row()), {CommentStateRole});
    });
    // While holding, the old value is left alone and swap takes over the newest one, so further
    // resets before the first page still end in a single swap.
    connect(list_, &PagedList::generationChanged, this, [this] {
        // A reset of an empty list has no rows to hold.
        if (!holding_)
            generation_ = list_->generation();
    });
    // The first page of a reset came with no comments, or failed.
    connect(list_, &PagedList::loadingChanged, this, [this] {
        if (holding_ && !list_->loading())
            swap();
    });
}

void CommentRows::swap()
{
    // From here on stateOf may go to the owner again. made_ is emptied and refilled with nulls, so
    // every row asks stateAt anew, and that is what brings the reloaded comment into a kept state.
    holding_ = false;
    generation_ = list_->generation();
    if (count_ > 0) {
        beginRemoveRows({}, 0, count_ - 1);
        count_ = 0;
        made_.clear();
        endRemoveRows();
    }
    if (list_->count() > 0) {
        beginInsertRows({}, 0, list_->count() - 1);
        count_ = list_->count();
        made_.assign(size_t(count_), nullptr);
        endInsertRows();
    }
    emit countChanged();
    emit swapped();
}

int CommentRows::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    // Two sources for the same question: while held, the list no longer has the old rows, so only
    // states already made can be searched. Otherwise the raw items are searched, which also finds
    // rows that no view has read yet.
    if (holding_) {
        for (size_t row = 0; row < made_.size(); ++row)
            if (made_[row] && made_[row]->commentId() == id)
                return int(row);
        return -1;
    }
    const std::vector<Json> &items = list_->items();
    for (size_t row = 0; row < items.size(); ++row)
        if (str(field(items[row], "comment_ID")).value_or(QString()) == id)
            return int(row);
    return -1;
}

CommentItemState *CommentRows::stateOf(int row) const
{
    if (row < 0 || row >= count_)
        return nullptr;
    // Null entries are filled on first read, which is why made_ is mutable. When dropStates
    // deletes a state, its entry turns null; a held row then shows empty, any other row gets a new
    // state.
    QPointer<CommentItemState> &made = made_[size_t(row)];
    // While held, the rows from before the reset show only the states they
    // had (a row first made then shows empty until the swap).
    if (!made && !holding_)
        made = owner_->stateAt(row);
    return made.data();
}

int CommentRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count_;
}

QVariant CommentRows::data(const QModelIndex &index, int role) const
{
    if (role != CommentStateRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return QVariant::fromValue(stateOf(index.row()));
}

QHash<int, QByteArray> CommentRows::roleNames() const
{
    return {{CommentStateRole, "commentState"}};
}

CommentsState::CommentsState(QObject *parent) : QObject(parent)
{
    list_ = new PagedList({}, this);
    connect(list_, &PagedList::loadingChanged, this, &CommentsState::moreLabelChanged);
    rows_ = new CommentRows(this, list_);
    connect(rows_, &CommentRows::swapped, this, &CommentsState::rowsSwapped);
}

SessionLink *CommentsState::session() const
{
    return linkOr(session_);
}

// Moves the section to another post. keeping_ is cleared so that the swap this causes is not
// reported as a reload, and the states go because their votes, covers and open reply forms belong
// to the former post's comments.
void CommentsState::setPostId(qint64 postId)
{
    if (postId == postId_)
        return;
    postId_ = postId;
    keeping_ = false;
    dropStates();
    emit postIdChanged();
    // The post id is captured by value, so this fetcher keeps asking for the post it was made for.
    // The session is looked up anew for each page, and once the section has gone a null session
    // leads to an empty address.
    list_->setFetchPage([self = QPointer<CommentsState>(this), postId](int page) {
        return fetchCommentsPage(self ? self->session() : nullptr, postId, page);
    });
    list_->requestReset();
}

QString CommentsState::moreLabel() const
{
    return list_->loading() ? QStringLiteral("در حال دریافت…") : QStringLiteral("نظرات بیشتر");
}

void CommentsState::more()
{
    if (postId_ > 0)
        list_->requestMore();
}

void CommentsState::reload()
{
    reloadAround(QString());
}

// Resets the list and remembers the thread to come back to. An id that is empty or not found gives
// row -1, and keptId_ is cleared so that rowsSwapped reports -1 as well.
void CommentsState::reloadAround(const QString &threadId)
{
    if (postId_ <= 0)
        return;
    keeping_ = true;
    keptId_ = threadId;
    // Has to be read before requestReset, which takes the rows out of the list. aboutToReload goes
    // out in between for the same reason: its row still refers to the old rows.
    keptRow_ = rows_->rowOf(threadId);
    if (keptRow_ < 0)
        keptId_.clear();
    emit aboutToReload(keptRow_);
    list_->requestReset();
}

void CommentsState::rowsSwapped()
{
    // A swap that no reloadAround asked for, such as one after a change of post, ends here. The
    // exchange also makes one reload report only once.
    if (!std::exchange(keeping_, false))
        return;
    int row = -1;
    if (!keptId_.isEmpty() && rows_->count() > 0) {
        row = rows_->rowOf(keptId_);
        // The thread is no longer on the first page, for instance because it was deleted. Its old
        // place is used, limited to the last row: old row 14 with 10 rows now gives 9, old row 3
        // stays 3.
        if (row < 0)
            row = std::min(keptRow_, rows_->count() - 1);
    }
    emit reloaded(row);
}

CommentsState::~CommentsState()
{
    // The comments' delegates may outlive the section's state while the page is
    // torn down: the states they read go after them.
    for (const Kept &kept : std::as_const(states_)) {
        // Unparented first, because the QObject destructor would otherwise delete the states at
        // once as children of this object.
        kept.state->setParent(nullptr);
        kept.state->deleteLater();
    }
}

void CommentsState::dropStates()
{
    for (const Kept &kept : std::as_const(states_))
        kept.state->deleteLater();
    states_.clear();
}

// Gives the state of a list row, making it on first use. Within one generation the same state
// comes back untouched. After a reload the same object reads the new JSON, so a revealed spoiler,
// an open reply form and a vote outlive it.
CommentItemState *CommentsState::stateAt(int row)
{
    if (row < 0 || row >= list_->count())
        return nullptr;
    const Json &item = list_->items()[size_t(row)];
    QString id = str(field(item, "comment_ID")).value_or(QString());
    // Without an id the row number serves as key, such as "#3". Such a key follows the place and
    // not the comment, and rowOf does not find it by the comment's empty id.
    if (id.isEmpty())
        id = QStringLiteral("#") + QString::number(row);
    Kept &kept = states_[id];
    if (!kept.state) {
        kept.state = new CommentItemState(this);
        // Before setComment, because read copies the session to the reply states it makes.
        kept.state->setSession(session_);
        QQmlEngine::setObjectOwnership(kept.state, QQmlEngine::CppOwnership);
        connect(kept.state, &CommentItemState::listStale, this, [this, id] { reloadAround(id); });
    }
    // The generation is noted before the reading, whose signals can lead a view back into this
    // method; the second call then finds the state up to date and does not read again.
    if (kept.generation != list_->generation()) {
        kept.generation = list_->generation();
        kept.state->setComment(item);
    }
    return kept.state;
}

// ---- the form ----

CommentFormState::CommentFormState(QObject *parent) : QObject(parent)
{
    // Called even without a session, so that the form listens to the shared link from the start.
    setSession(nullptr);
}

SessionLink *CommentFormState::session() const
{
    return linkOr(session_);
}

// Moves the changed connection to the link now in force, which is the shared one when session is
// null. session_ is set first because session() depends on it, and the old connection is cut so
// that a former link no longer triggers guestChanged.
void CommentFormState::setSession(SessionLink *session)
{
    session_ = session;
    disconnect(sessionChanged_);
    if (SessionLink *link = this->session())
        sessionChanged_ = connect(link, &SessionLink::changed, this, &CommentFormState::guestChanged);
    emit guestChanged();
}

std::optional<UserInfo> CommentFormState::currentUser() const
{
    // When the function is set its answer is final: an empty result does not fall back to the
    // current session's user.
    if (user)
        return user();
    if (Session *s = Session::current())
        return s->user();
    return std::nullopt;
}

// Like the setters below, signals only a real change, so a two-way binding that writes the same
// value back comes to rest. formChanged is shared, so canSend, hint and sendLabel are read again
// as well.
void CommentFormState::setPostId(qint64 postId)
{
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
    // Having no link at all counts as being a guest.
    return !(link && link->isLoggedIn());
}

bool CommentFormState::canSend() const
{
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

// Checks the form, sends it and empties it once the service has accepted. All values are copied
// before the wait, so typing during the request changes neither the text nor the reply target
// being sent.
QCoro::Task<> CommentFormState::submit()
{
    const QString content = ecmaTrim(text_);
    if (content.isEmpty() || busy_)
        co_return;
    QString userName;
    QString userEmail;
    // A guest must give both name and e-mail, and blanks alone do not count since both are trimmed
    // first. For a signed-in user missing details do not stop the send; they go out as empty
    // texts.
    if (guest()) {
        userName = ecmaTrim(name_);
        userEmail = ecmaTrim(email_);
        if (userName.isEmpty() || userEmail.isEmpty()) {
            toast().show(QStringLiteral("نام و ایمیل را وارد کنید"));
            co_return;
        }
    } else if (const std::optional<UserInfo> account = currentUser()) {
        userName = account->displayName().value_or(QString());
        userEmail = account->userEmail().value_or(QString());
    }
    const QString url = routeOf(session(), QStringLiteral("send-comment"));
    const Json fields{{"content", toStd(content)}, {"userName", toStd(userName)}, {"userEmail", toStd(userEmail)},
                      {"parent", toStd(replyId_)}, {"spoiler", spoiler_},         {"postID", postId_}};
    // An answer for a form that has gone is dropped.
    auto action = runPageAction(
        this, &CommentFormState::busy_, &CommentFormState::formChanged, [url, fields] { return postForm(url, fields); },
        [](CommentFormState *self, const Json &answer) {
            const ActionAnswer outcome = readAction(answer, QStringLiteral("نظر شما ثبت شد"));
            toast().show(outcome.toast);
            // A refused comment keeps its text and spoiler flag, ready for another try.
            if (outcome.refused)
                return;
            // The members are changed directly so that formChanged is raised once for both. Name
            // and e-mail stay for the next comment, and accepted comes last, when the form is
            // already empty.
            self->text_.clear();
            self->spoiler_ = false;
            emit self->formChanged();
            emit self->accepted();
        });
    co_await std::move(action);
}

// ---- one comment ----

CommentItemState::CommentItemState(QObject *parent) : QObject(parent) { }

SessionLink *CommentItemState::session() const
{
    return linkOr(session_);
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

void CommentItemState::setDepth(int depth)
{
    if (depth == depth_)
        return;
    depth_ = depth;
    read(raw_);
}

// Reads the comment and matches its replies with the states from the reading before. A matched
// state is reused whatever its new position, replies without a match get new ones, and states left
// over are deleted. Cover, reply switch and known vote are not reset here.
void CommentItemState::read(const Json &json)
{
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
                // Chained from signal to signal, so a deletion deep in a thread arrives at the
                // top-level state, where stateAt's handler reloads around the thread's own id and
                // not the reply's.
                connect(child, &CommentItemState::listStale, this, &CommentItemState::listStale);
            }
            child->depth_ = depth_ + 1;
            child->source_ = replies_.back();
            child->read(*reply);
            replyStates_.push_back(child);
        }
    }
    for (CommentItemState *gone : before)
        if (gone)
            gone->deleteLater();
    // The counts come from the comment until a vote of this item answers.
    if (!votedHere_) {
        // Skipped after a vote from here, so a later reading cannot bring back older counts: if a
        // like took 4 to 5 and the list still says 4, the label stays at 5.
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
    for (qsizetype given = 0; given < mention.size() && mentionEnd < body.size(); ++mentionEnd) {
        if (body.at(mentionEnd) == written.at(given))
            ++given;
    }
    text->clear();
    QTextCursor cursor(text);
    QTextCharFormat plain = cursor.charFormat();
    QTextCharFormat named = plain;
    named.setForeground(mentionColor);
    // Both runs name their format. Without it the content would continue in the cursor's current
    // format and take on the mention's colour. With no mention the first run is empty.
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
    // Nothing covers the spoiler again: revealed_ only ever goes from false to true.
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

QCoro::Task<> CommentItemState::sendVote(QString action)
{
    if (voting_ || (action != QLatin1String("like") && action != QLatin1String("dislike")))
        co_return;
    if (myVote_) {
        toast().show(QStringLiteral("قبلا به این نظر رای داده‌اید"));
        co_return;
    }
    // Copied, because the answer can come after this item has gone and the vote is still stored
    // under the id it was sent for.
    const QString id = comment_.id;
    const QString url = routeOf(session(), QStringLiteral("vote-comment"));
    auto voting = runPageAction(
        this, &CommentItemState::voting_, &CommentItemState::itemChanged,
        [url, id, action] {
            return postForm(url, Json{{"comment", toStd(id)}, {"action", toStd(action)}});
        },
        [id, action](CommentItemState *self, const Json &answer) {
            if (self) {
                // The service's counts win, and one that is missing keeps its present value. From
                // 5 likes and 2 dislikes, an answer with only "like": 8 gives 8 and 2; an answer
                // without votes to a like gives 6 and 2.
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
            // The question is asked inside the request step, so a refusal or an item gone in the
            // meantime simply yields no answer. The session is looked up only after that test,
            // when item is known to exist.
            auto question =
                DialogService::instance()->confirm(QStringLiteral("حذف"), QStringLiteral("این نظر حذف شود؟"));
            const bool confirmed = co_await std::move(question);
            if (!confirmed || !item)
                co_return std::nullopt;
            auto request =
                postForm(routeOf(item->session(), QStringLiteral("delete-comment")), Json{{"commentId", toStd(id)}});
            co_return co_await std::move(request);
        },
        [](CommentItemState *self, const Json &answer) {
            // The item does not remove itself from the tree. It only reports listStale, and the
            // reload that follows brings the list without the comment.
            const ActionAnswer outcome = readAction(answer, QStringLiteral("نظر حذف شد"));
            toast().show(outcome.toast);
            if (!outcome.refused)
                emit self->listStale();
        },
        {.failureText = QStringLiteral("خطا در حذف نظر"), .serverMessage = false});
    co_await std::move(action);
}

} // namespace velmora
