#include "ui/updateprompt.h"

#include "core/base/applog.h"

#include <QQmlEngine>
#include <QVariant>

namespace velmora {

bool showUpdateDialog(QObject *context, const std::optional<QString> &endpoint,
                      const std::optional<QString> &siteUrl, bool required, const std::optional<QString> &title)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    const int type = qmlTypeId("Velmora.Ui", 1, 0, "FeatureDialogs");
    QObject *dialogs = engine && type >= 0 ? engine->singletonInstance<QObject *>(type) : nullptr;
    if (!dialogs) {
        AppLog::write(QStringLiteral("update dialog not shown: no view to show it over"));
        return false;
    }
    const auto text = [](const std::optional<QString> &value) { return QVariant(value.value_or(QString())); };
    QVariant promise;
    return QMetaObject::invokeMethod(dialogs, "showUpdateDialog", Q_RETURN_ARG(QVariant, promise),
                                     Q_ARG(QVariant, QVariant::fromValue(context)), Q_ARG(QVariant, text(endpoint)),
                                     Q_ARG(QVariant, text(siteUrl)), Q_ARG(QVariant, required),
                                     Q_ARG(QVariant, text(title)), Q_ARG(QVariant, QVariant()));
}

} // namespace velmora
