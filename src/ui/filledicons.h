#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The few filled, rounded glyphs of the toolkit icon set (Material Icons
// Round). In QML: FilledIcons.Star.
class FilledIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FilledIcons only holds glyph constants")

public:
    enum Glyph {
        Star = 0xE838,
        Play = 0xE037,
        Pause = 0xE034,
        Bookmark = 0xE866,
        Heart = 0xE87D, // favorite
    };
    Q_ENUM(Glyph)
};

} // namespace velmora
