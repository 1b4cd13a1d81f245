/*
 * Forwards calls from QML to the download count and the shared contrast checks, keeping no state
 * of its own.
 */
#include "support/quick/testhooks.h"

#include "core/links/mediaactions.h"
#include "support/contrast.h"
#include "support/quick/readability.h"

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

double TestHooks::contrast(const QColor &foreground, const QColor &background) const
{
    // The qualified name reaches the free function; unqualified, the member would be found and
    // call itself.
    return velmora::testing::contrast(foreground, background);
}

QStringList TestHooks::unreadableTexts(QQuickItem *root) const
{
    return velmora::testing::unreadableTexts(root);
}

} // namespace velmora::testing
