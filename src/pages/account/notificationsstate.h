#pragma once

#include "state/notificationsstore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The inbox page's state: the one expanded card, and the store it reads
// (the process-wide one unless given). Made, it asks the store for a
// refresh once.
class NotificationsViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::NotificationsStore *store READ store CONSTANT)
    // The store's list (roles "notificationId", "title", "content", "createdAt", "isRead").
    Q_PROPERTY(QAbstractItemModel *items READ items CONSTANT)
    Q_PROPERTY(bool hasExpanded READ hasExpanded NOTIFY expandedChanged)
    Q_PROPERTY(double expandedId READ expandedIdValue NOTIFY expandedChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY storeChanged)
    Q_PROPERTY(bool canMarkAll READ canMarkAll NOTIFY storeChanged)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY storeChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY storeChanged)

public:
    explicit NotificationsViewState(QObject *parent = nullptr);
    NotificationsViewState(NotificationsStore *store, QObject *parent);

    NotificationsStore *store() const { return store_; }
    QAbstractItemModel *items() const;
    std::optional<qint64> expandedId() const { return expanded_; }
    bool hasExpanded() const { return expanded_.has_value(); }
    double expandedIdValue() const { return double(expanded_.value_or(0)); }
    // The server's unread count and " خوانده‌نشده"; empty below 1.
    QString subtitle() const;
    bool canMarkAll() const;
    // Loading before anything was loaded.
    bool showSpinner() const;
    // Loaded, and nothing in it.
    bool showEmpty() const;

    // Whether the card of the id is the expanded one.
    Q_INVOKABLE bool isExpanded(double id) const;
    // A click on a card: expands it (collapsing the open one) or collapses
    // it, and marks an unread notification read.
    Q_INVOKABLE void open(double id, bool isRead);
    Q_INVOKABLE void markAllRead();

signals:
    void expandedChanged();
    void storeChanged();

private:
    QPointer<NotificationsStore> store_;
    std::optional<qint64> expanded_;
};

} // namespace velmora
