#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The two styles of Btn. In QML: BtnKind.Primary, BtnKind.Ghost.
class BtnKind : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("BtnKind only holds the button styles")

public:
    enum Kind { Primary, Ghost };
    Q_ENUM(Kind)

    // "BtnKind.primary" or "BtnKind.ghost".
    static QString toString(Kind kind)
    {
        return kind == Primary ? QStringLiteral("BtnKind.primary") : QStringLiteral("BtnKind.ghost");
    }
};

} // namespace velmora
