#include "support/quick/testhooks.h"

#include "core/links/mediaactions.h"

#include <QJSEngine>

namespace velmora::testing {

TestHooks *TestHooks::create(QQmlEngine *, QJSEngine *)
{
    static TestHooks *hooks = new TestHooks;
    QJSEngine::setObjectOwnership(hooks, QJSEngine::CppOwnership);
    return hooks;
}

void TestHooks::setActiveDownloads(int count)
{
    MediaActions::setActiveDownloads(count);
}

} // namespace velmora::testing
