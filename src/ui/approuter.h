#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// One entry of the router's stack. A page view is keyed by the entry's id,
// so an entry keeps its page while it stays in the stack.
struct RouterEntry
{
    int id = 0;
    QUrl uri;
};

// The in-app navigator: a change-notifying stack of locations, bottom first.
// The root entry ("/", id 0) is never removed; the stack holds at most
// `maxEntries`. Every start begins at "/"; nothing is stored.
class AppRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router is provided by RouterContext")
    Q_PROPERTY(QUrl current READ current NOTIFY changed)
    Q_PROPERTY(QString currentLocation READ currentLocation NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entryList NOTIFY changed)
    Q_PROPERTY(int depth READ depth NOTIFY changed)

public:
    static constexpr int maxEntries = 30;

    explicit AppRouter(QObject *parent = nullptr);

    QUrl current() const { return stack_.last().uri; }
    QString currentLocation() const { return current().toString(); }
    bool canGoBack() const { return stack_.size() >= 2; }
    int depth() const { return int(stack_.size()); }
    // A copy of the stack, bottom first.
    QList<RouterEntry> entries() const { return stack_; }
    // The same as records of "id", "uri" and "location" for QML.
    QVariantList entryList() const;

    // Opens a page on top. Pushing the location on top does nothing; beyond
    // the cap the oldest entry above the root goes. A location that does not
    // parse is refused with a log line. False when nothing changed.
    Q_INVOKABLE bool push(const QString &location);
    // Swaps the top entry (the root, when it is alone) for a new one; nothing
    // when the location is the top's own. When it is the location of the
    // entry below, the top is removed instead.
    Q_INVOKABLE bool replace(const QString &location);
    // Removes the top entry unless it is the root.
    Q_INVOKABLE bool pop();
    // Whether the current path lies at or below the target ("/" only on "/").
    Q_INVOKABLE bool isActive(const QString &target) const;

signals:
    // After every change of the stack, synchronously.
    void changed();

private:
    std::optional<QUrl> parse(const QString &location, const char *operation) const;

    QList<RouterEntry> stack_;
    int nextId_ = 1;
};

} // namespace velmora
