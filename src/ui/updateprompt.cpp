/*
 * Carries a C++ call over to the QML function that shows the update dialog. The engine comes from
 * the caller's context item, a small helper object is found or made in that engine, and its open
 * function is invoked with the values. Having no engine or no helper ends the call with a log line
 * and false.
 */
#include "ui/updateprompt.h"

#include "core/base/applog.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariant>

namespace velmora {

namespace {

// The engine's object that calls FeatureDialogs.showUpdateDialog (Qt 6.4: a
// QML singleton of a module cannot be looked up by name from C++, so a
// small object of the engine imports it). Made once per engine, owned by it.
QObject *opener(QQmlEngine *engine)
{
    static const char *name = "velmoraUpdateOpener";
    // The object name and the engine as parent, both set below, are the whole cache: a second call
    // for the same engine ends here.
    if (auto *made = engine->findChild<QObject *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
        return made;
    QQmlComponent component(engine);
    component.setData("import QtQml\n"
                      "import Velmora.Ui\n"
                      "QtObject {\n"
                      "    function open(context, endpoint, siteUrl, required, title) {\n"
                      "        FeatureDialogs.showUpdateDialog(context, endpoint, siteUrl, required, title)\n"
                      "    }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/velmora/updateopener.qml")));
    QObject *object = component.create(engine->rootContext());
    if (!object) {
        AppLog::write(QStringLiteral("update dialog not shown: ") + component.errorString().trimmed());
        return nullptr;
    }
    // Without this name and parent the lookup above would miss the object and every call would
    // make another.
    object->setObjectName(QString::fromLatin1(name));
    object->setParent(engine);
    return object;
}

} // namespace

bool showUpdateDialog(QObject *context, const std::optional<QString> &endpoint, const std::optional<QString> &siteUrl,
                      bool required, const std::optional<QString> &title)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine) {
        AppLog::write(QStringLiteral("update dialog not shown: no view to show it over"));
        return false;
    }
    QObject *open = opener(engine);
    if (!open)
        return false;
    // A QML function takes its parameters as QVariant, so each argument is wrapped, and an absent
    // text goes over as an empty one.
    const auto text = [](const std::optional<QString> &value) { return QVariant(value.value_or(QString())); };
    return QMetaObject::invokeMethod(open, "open", Q_ARG(QVariant, QVariant::fromValue(context)),
                                     Q_ARG(QVariant, text(endpoint)), Q_ARG(QVariant, text(siteUrl)),
                                     Q_ARG(QVariant, required), Q_ARG(QVariant, text(title)));
}

} // namespace velmora
