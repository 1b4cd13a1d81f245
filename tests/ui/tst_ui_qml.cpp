#include "ui/fonts.h"
#include "ui/theme.h"

#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_TestingPlugin)

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { velmora::registerFonts(); }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(ui, Setup)
#include "tst_ui_qml.moc"
