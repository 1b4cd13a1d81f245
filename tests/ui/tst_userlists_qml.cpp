#include "support/qmlwarnings.h"
#include "ui/fonts.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)

// The list card and the list form, in a program of their own.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { velmora::registerFonts(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        velmora::testing::failOnQmlWarnings(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(userlists, Setup)

#include "tst_userlists_qml.moc"
