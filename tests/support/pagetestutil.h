#pragma once

// What the tests of the pages' and views' states share.

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/query/querycache.h"
#include "ui/toastcontroller.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace velmora::testing {

// The text of the newest toast; empty while none was shown.
inline QString lastToast()
{
    const auto items = toast().items();
    return items.isEmpty() ? QString() : items.last().text;
}

// A session link whose route map is the test's own (read at every call, so
// the test may change it), signed in or not.
inline std::unique_ptr<SessionLink> linkOver(const QMap<QString, QString> &routes, bool signedIn)
{
    auto link = std::make_unique<SessionLink>();
    link->isLoggedIn = [signedIn] { return signedIn; };
    link->route = [&routes](const QString &key) -> std::optional<QString> {
        if (!routes.contains(key))
            return std::nullopt;
        return routes.value(key);
    };
    return link;
}

// Puts a value in the query cache as a finished fetch would.
template <class T>
void seedCache(const QString &key, T value)
{
    std::function<QCoro::Task<T>()> fetcher = [value]() -> QCoro::Task<T> { co_return value; };
    auto task = QueryCache::fetch<T>(key, std::move(fetcher));
    velmora::waitFor(std::move(task));
}

} // namespace velmora::testing
