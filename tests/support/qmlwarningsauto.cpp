// Compiled into every test program: the QML warning check is put on top of
// the test's message handlers at the first turn of the event loop, after
// QTest has installed its own. Tests that make views call failOnQmlWarnings
// themselves, earlier.
#include "support/qmlwarnings.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
void installLater()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { velmora::testing::failOnQmlWarnings(); }, Qt::QueuedConnection);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installLater)
