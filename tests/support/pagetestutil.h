#pragma once

// What the tests of the pages' and views' states share.

#include "core/base/tasks.h"
#include "core/query/querycache.h"
#include "ui/toastcontroller.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace velmora::testing {

// The text of the newest toast; empty while none was shown.
inline QString lastToast()
{
    const auto items = toast().items();
    return items.isEmpty() ? QString() : items.last().text;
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
