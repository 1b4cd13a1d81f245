/*
 * Keeps the in-app history as a stack whose last entry is the current page. push and replace run
 * the text through parse, refuse it when it equals the current location, and give each new entry a
 * fresh id, while pop only shortens the stack. A successful change emits changed() once the stack
 * is final; a refused one emits nothing.
 */
#include "ui/approuter.h"

#include "core/base/applog.h"
#include "core/base/errors.h"
#include "ui/location.h"

#include <QVariantMap>

namespace velmora {

AppRouter::AppRouter(QObject *parent) : QObject(parent)
{
    // The stack starts with one entry and no method empties it, so current() can call last()
    // without a check.
    stack_.append(RouterEntry{0, QUrl(QStringLiteral("/"))});
}

QVariantList AppRouter::entryList() const
{
    QVariantList list;
    list.reserve(stack_.size());
    for (const RouterEntry &e : stack_) {
        list.append(QVariantMap{
            {QStringLiteral("id"), e.id},
            {QStringLiteral("uri"), e.uri},
            {QStringLiteral("location"), e.uri.toString()},
        });
    }
    return list;
}

std::optional<QUrl> AppRouter::parse(const QString &location, const char *operation) const
{
    std::optional<QUrl> uri = parseLocation(location);
    if (!uri)
        AppLog::write(QStringLiteral("router: %1 refused a location that does not parse: %2")
                          .arg(QLatin1String(operation), location));
    return uri;
}

bool AppRouter::push(const QString &location)
{
    const std::optional<QUrl> uri = parse(location, "push");
    if (!uri || *uri == current())
        return false;
    stack_.append(RouterEntry{nextId_++, *uri});
    // Index 0 is the root, so index 1 is the oldest entry above it: a push onto 30 entries makes
    // 31, and this brings the depth back to 30.
    if (stack_.size() > maxEntries)
        stack_.removeAt(1);
    emit changed();
    return true;
}

bool AppRouter::replace(const QString &location)
{
    const std::optional<QUrl> uri = parse(location, "replace");
    if (!uri || *uri == current())
        return false;
    // Giving way to the entry just below goes back to it (its page stays), so
    // the stack never holds one location twice in a row.
    if (stack_.size() >= 2 && stack_.at(stack_.size() - 2).uri == *uri)
        stack_.removeLast();
    else
        stack_.last() = RouterEntry{nextId_++, *uri};
    emit changed();
    return true;
}

bool AppRouter::pop()
{
    if (stack_.size() <= 1)
        return false;
    stack_.removeLast();
    emit changed();
    return true;
}

bool AppRouter::isActive(const QString &target) const
{
    const QString path = current().path();
    if (target == QLatin1String("/"))
        return path == QLatin1String("/");
    // The added slash stops partial names from matching: for the target "/film", "/film/3" is
    // active and "/films" is not.
    return path == target || path.startsWith(target + QLatin1Char('/'));
}

} // namespace velmora
