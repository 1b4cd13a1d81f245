#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

struct Toast
{
    int id = 0;
    QString text;
    friend bool operator==(const Toast &, const Toast &) = default;
};

// The short messages on screen, oldest first, as a list model (roles
// "toastId" and "text") that ToastOverlay draws. At most three at a time; each leaves
// `lifetimeMs` after it was shown, or earlier when a fourth pushes it out.
class ToastController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int lifetimeMs READ lifetimeMs WRITE setLifetimeMs NOTIFY lifetimeMsChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TextRole };
    static constexpr int defaultLifetimeMs = 3500;
    static constexpr int maxOnScreen = 3;

    // No default argument (Qt 6.4: a QML singleton with a default
    // constructor is made with it, instead of asking create()).
    explicit ToastController(QObject *parent);

    static ToastController *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void show(const QString &text);
    // A copy of the toasts on screen, oldest first.
    QList<Toast> items() const { return items_; }
    int count() const { return int(items_.size()); }
    int lifetimeMs() const { return lifetimeMs_; }
    void setLifetimeMs(int ms);
    // Removes every toast at once (tests).
    Q_INVOKABLE void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void lifetimeMsChanged();
    // After every change of the list, also a removal that found nothing.
    void itemsChanged();

private:
    void remove(int id);

    QList<Toast> items_;
    int nextId_ = 1;
    int lifetimeMs_ = defaultLifetimeMs;
};

// The one process-wide controller.
ToastController &toast();

} // namespace velmora
