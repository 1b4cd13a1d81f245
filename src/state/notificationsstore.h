#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <vector>

namespace velmora {

// One inbox item, copied once from the service's object.
struct AppNotification
{
    qint64 id = 0;
    QString title;
    // Without markup: every "<", run of other characters and ">" removed.
    QString content;
    QString createdAt;
    bool isRead = false;

    static AppNotification fromJson(const Json &json);
};

// The inbox items for views, replaced whole at every refresh.
class NotificationList : public QAbstractListModel
{
    Q_OBJECT

public:
    // NotificationIdRole is IdRole under a name a QML delegate can declare ("id" is reserved there).
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, ContentRole, CreatedAtRole, IsReadRole, NotificationIdRole };

    using QAbstractListModel::QAbstractListModel;

    const std::vector<AppNotification> &items() const { return items_; }
    void replace(std::vector<AppNotification> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<AppNotification> items_;
};

// The signed-in user's notification inbox with its unread count. It empties
// itself at every sign-in and sign-out and, while signed in, fetches the
// inbox at once and then at every refresh interval. An answer that arrives
// after the sign-in has changed belongs to the other account and is dropped.
class NotificationsStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the root view")
    Q_PROPERTY(NotificationList *items READ itemList CONSTANT)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    // The badge text; empty while nothing is unread.
    Q_PROPERTY(QString unreadLabel READ unreadLabelText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)

public:
    // How often the inbox is fetched while signed in; tests shrink it.
    static std::chrono::milliseconds refreshInterval;

    explicit NotificationsStore(SessionLink *session, QObject *parent = nullptr);
    ~NotificationsStore() override;

    // The store the root view provides (the newest one not disposed), or null.
    static NotificationsStore *current();

    const std::vector<AppNotification> &items() const { return list_->items(); }
    NotificationList *itemList() const { return list_; }
    int unreadCount() const { return unreadCount_; }
    const std::optional<QString> &unreadLabel() const { return unreadLabel_; }
    bool loading() const { return running_ > 0; }
    bool loaded() const { return loaded_; }
    bool timerActive() const { return timer_.isActive(); }

    // Fetches the inbox; a failure keeps what is shown.
    QCoro::Task<> refresh();
    // Marks one item (or, without an id, all) read, then refreshes.
    QCoro::Task<> markRead(std::optional<qint64> id = std::nullopt);

    Q_INVOKABLE void requestRefresh();
    // An id of 0 or none marks all.
    Q_INVOKABLE void requestMarkRead(const QVariant &id = {});

    // Stops the timer and stops following the session.
    void dispose();

signals:
    void changed();

private:
    void onSession();
    QString unreadLabelText() const { return unreadLabel_.value_or(QString()); }

    QPointer<SessionLink> session_;
    QTimer timer_;
    std::optional<int> seenAuthVersion_;
    NotificationList *list_;
    int unreadCount_ = 0;
    std::optional<QString> unreadLabel_;
    int running_ = 0;
    bool loaded_ = false;
};

} // namespace velmora
