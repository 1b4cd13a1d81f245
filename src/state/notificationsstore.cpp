/*
 * Keeps the signed-in user's notifications as a list model with an unread count and label.
 * onSession() empties everything when the auth version changes, then loads at once and starts the
 * repeating timer. refresh() replaces the list from the service's answer, and markRead() posts the
 * change and then refreshes instead of editing rows itself. Since both suspend during a request,
 * they check afterwards that the store still exists, and refresh() also that the sign-in is the
 * same.
 */
#include "state/notificationsstore.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"

namespace velmora {

using namespace std::chrono_literals;

// Read when the timer starts, so a new value takes effect at the next sign-in and not on a running
// timer.
std::chrono::milliseconds NotificationsStore::refreshInterval = 300s;

namespace {

// Removes every "<", at least one character other than ">", and ">" (the
// service's markup). Linear: the first ">" after a "<" is looked up again only
// once the one found before lies behind, so no part of the text is read twice.
QString withoutTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype close = 0; // the first ">" after the last look-up's start
    bool noneLeft = false; // no ">" after the last look-up's start
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('<') && !noneLeft) {
            if (close <= i) {
                close = text.indexOf(QLatin1Char('>'), i + 1);
                noneLeft = close < 0;
            }
            // Needs a character between the brackets: "a<b>c" jumps from index 1 to 3 and gives
            // "ac", while "<>" is copied as it is. A second "<" inside a tag goes with it, so
            // "<a<b>c" gives "c".
            if (!noneLeft && close > i + 1) {
                i = close;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

} // namespace

AppNotification AppNotification::fromJson(const Json &json)
{
    // A field that cannot be read takes a default, so one incomplete record does not lose the rest
    // of the list.
    AppNotification n;
    n.id = integer(field(json, "id")).value_or(0);
    n.title = str(field(json, "title")).value_or(QString());
    n.content = withoutTags(str(field(json, "content")).value_or(QString()));
    n.createdAt = str(field(json, "created_at")).value_or(QString());
    n.isRead = boolean(field(json, "is_read"));
    return n;
}

void NotificationList::replace(std::vector<AppNotification> items)
{
    // A full reset: views rebuild their delegates, and indexes held from before become invalid.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

int NotificationList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant NotificationList::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and foreign indexes before the row is used to index the
    // vector.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppNotification &n = items_[size_t(index.row())];
    switch (role) {
    case IdRole:
    // Both roles give the same number. QML reserves the word "id", so a delegate that declares its
    // roles as properties needs the longer name.
    case NotificationIdRole: return n.id;
    case Qt::DisplayRole:
    case TitleRole: return n.title;
    case ContentRole: return n.content;
    case CreatedAtRole: return n.createdAt;
    case IsReadRole: return n.isRead;
    default: return {};
    }
}

QHash<int, QByteArray> NotificationList::roleNames() const
{
    return {{IdRole, "id"},           {TitleRole, "title"},
            {ContentRole, "content"}, {CreatedAtRole, "createdAt"},
            {IsReadRole, "isRead"},   {NotificationIdRole, "notificationId"}};
}

namespace {
QPointer<NotificationsStore> currentStore;
} // namespace

NotificationsStore *NotificationsStore::current()
{
    return currentStore;
}

NotificationsStore::NotificationsStore(SessionLink *session, QObject *parent)
    : QObject(parent), session_(session), list_(new NotificationList(this))
{
    // The newest store becomes the current one, even while an older one still awaits deletion.
    currentStore = this;
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &NotificationsStore::requestRefresh);
    if (session_)
        connect(session_, &SessionLink::changed, this, &NotificationsStore::onSession);
    // Handles a session that was signed in before this store existed.
    onSession();
}

NotificationsStore::~NotificationsStore()
{
    dispose();
}

// May run twice, first by the owner and again from the destructor. Afterwards the null session
// makes refresh() and markRead() return at once.
void NotificationsStore::dispose()
{
    // A replaced store may be destroyed after its successor is built; without this test it would
    // clear the successor's entry.
    if (currentStore == this)
        currentStore = nullptr;
    timer_.stop();
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = nullptr;
}

void NotificationsStore::onSession()
{
    const int version = session_ ? session_->authVersion() : 0;
    // A session change that keeps the auth version leaves the list and the timer as they are.
    if (seenAuthVersion_ == version)
        return;
    seenAuthVersion_ = version;
    timer_.stop();
    list_->replace({});
    unreadCount_ = 0;
    unreadLabel_.reset();
    loaded_ = false;
    // Refreshes of the earlier sign-in no longer count as loading.
    running_ = 0;
    // Sent before the new load, so the earlier account's rows and count disappear without waiting
    // for the network.
    emit changed();
    if (session_ && session_->isLoggedIn()) {
        // The timer first fires after a whole interval, so the first load is asked for directly.
        requestRefresh();
        timer_.start(refreshInterval);
    }
}

QCoro::Task<> NotificationsStore::refresh()
{
    if (!session_ || !session_->isLoggedIn())
        co_return;
    const std::optional<QString> url = session_->route(QStringLiteral("user-notifications"));
    if (!url)
        co_return;
    // Remembers which sign-in the request belongs to. If it starts under version 3 and the answer
    // comes under version 4, the answer is dropped, and running_ is left alone because onSession()
    // has already reset it.
    const std::optional<int> version = seenAuthVersion_;
    ++running_;
    emit changed();

    // The store can be destroyed while the request is pending. From the await on, members are
    // reached through this pointer only after it is checked.
    QPointer<NotificationsStore> self(this);
    std::optional<Json> answer;
    try {
        PostOptions options;
        options.body = Json::object();
        auto request = post(*url, std::move(options));
        answer = co_await std::move(request);
    } catch (...) {
        // Silent: the next tick or page action tries again.
    }
    if (!self || self->seenAuthVersion_ != version)
        co_return;
    // After a failed request the earlier rows, count and loaded_ stay, and only the running count
    // goes down.
    if (answer) {
        std::vector<AppNotification> items;
        for (const Json *o : objList(field(*answer, "items")))
            items.push_back(AppNotification::fromJson(*o));
        self->list_->replace(std::move(items));
        self->unreadCount_ = int(integer(field(*answer, "unread_count")).value_or(0));
        // A missing, zero or negative count clears the label. Otherwise the service's text wins,
        // and a count of 12 without one shows "12".
        if (self->unreadCount_ < 1)
            self->unreadLabel_.reset();
        else
            self->unreadLabel_ = text(field(*answer, "unread_label")).value_or(QString::number(self->unreadCount_));
        self->loaded_ = true;
    }
    // Overlapping refreshes each take one off, so two running calls go from 2 to 1 to 0.
    if (self->running_ > 0)
        --self->running_;
    emit self->changed();
}

QCoro::Task<> NotificationsStore::markRead(std::optional<qint64> id)
{
    if (!session_)
        co_return;
    const std::optional<QString> url = session_->route(QStringLiteral("read-notifications"));
    if (!url)
        co_return;
    QPointer<NotificationsStore> self(this);
    try {
        PostOptions options;
        // With an id the body names that notification; without one it asks for all of them.
        options.body = id ? Json{{"id", *id}} : Json{{"all", true}};
        auto request = post(*url, std::move(options));
        co_await std::move(request);
    } catch (...) {
        // Ignored: the refresh below shows the service's view.
    }
    if (!self)
        co_return;
    // Awaited, so a caller that awaits markRead() resumes after the list has been refreshed, and a
    // failed post gets here too.
    auto task = self->refresh();
    co_await std::move(task);
}

void NotificationsStore::requestRefresh()
{
    spawn(refresh());
}

void NotificationsStore::requestMarkRead(const QVariant &id)
{
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    // Zero or a value that is not a number, an undefined one from QML included, means all
    // notifications.
    spawn(markRead(ok && n != 0 ? std::optional<qint64>(n) : std::nullopt));
}

} // namespace velmora
