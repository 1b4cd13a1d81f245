#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Writes what was typed into a text box back into the box's `text`. A write
// from QML would drop a binding the caller put on `text` ("text:
// ticket.reply"): the box would keep a reply the state has cleared, and the
// next send would send it again. Written from C++, as the toolkit's own
// editors write their `text`, the binding stays and wins again as soon as the
// state it reads changes.
class TextBoxWriter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using QObject::QObject;

    QObject *target() const { return target_; }
    void setTarget(QObject *target);
    // Sets the target's `text` to the value, keeping any binding on it.
    Q_INVOKABLE void write(const QString &text);

signals:
    void targetChanged();

private:
    QPointer<QObject> target_;
};

} // namespace velmora
