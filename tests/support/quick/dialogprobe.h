#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora::testing {

// Asks the dialog service from a Qt Quick test, as a page state would, and
// keeps the answers: the singleton DialogProbe of Velmora.Testing.
class DialogProbe : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int answered READ answered NOTIFY answeredChanged)
    // The last answer: a boolean for a confirmation, the map of a form or
    // undefined when it closed without one.
    Q_PROPERTY(QVariant lastAnswer READ lastAnswer NOTIFY answeredChanged)

public:
    static DialogProbe *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void confirm(const QString &confirmLabel, const QString &title, const QString &message);
    Q_INVOKABLE void form(const QUrl &source, const QVariantMap &properties, bool dismissible);

    int answered() const { return answered_; }
    QVariant lastAnswer() const { return lastAnswer_; }

signals:
    void answeredChanged();

private:
    using QObject::QObject;
    void answer(const QVariant &value);

    int answered_ = 0;
    QVariant lastAnswer_;
};

} // namespace velmora::testing
