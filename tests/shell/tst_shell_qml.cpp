/*
 * Runs the shell's QML tests with the fonts, storage and import path they need. Qt Quick Test
 * calls the Setup slots by name: applicationAvailable() before any engine exists, then
 * qmlEngineAvailable() for each engine, where QML warnings are turned into failures.
 */
#include "core/base/tasks.h"
#include "core/store/storage.h"
#include "support/qmlwarnings.h"
#include "ui/fonts.h"

#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

// Static plugins have to be named here, or their modules would not be found.
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_TestingPlugin)

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        velmora::registerFonts();
        // The preferences store their changes; keep them out of the user's folder.
        velmora::storage = velmora::waitFor(velmora::Storage::open(dir.path(), this));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        velmora::testing::failOnQmlWarnings(engine);
    }

private:
    QTemporaryDir dir;
};

QUICK_TEST_MAIN_WITH_SETUP(shell, Setup)
#include "tst_shell_qml.moc"
