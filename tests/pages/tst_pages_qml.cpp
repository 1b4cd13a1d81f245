#include "support/qmlwarnings.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)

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

QUICK_TEST_MAIN_WITH_SETUP(pages, Setup)
#include "tst_pages_qml.moc"
