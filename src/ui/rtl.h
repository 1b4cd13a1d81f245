#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Right-to-left base direction for texts of the frame, the pages and the
// dialogs. Qt lays a paragraph out in the direction of its first strong
// character, so "Velmora موقتا در دسترس نیست" would run left to right; a
// right-to-left mark in front makes every such line start at the right.
QString rtlText(const QString &text);

class Rtl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The text with a right-to-left base direction (see rtlText).
    Q_INVOKABLE static QString text(const QString &value) { return rtlText(value); }
};

} // namespace velmora
