import QtQuick
import Velmora.Ui

// A soft drop shadow under a rounded box: rings of the shadow colour that
// grow by `blur` / 2 around the box, offset by (0, offsetY). Qt 6.4: Qt
// Quick has no blur effect without layers; the rings stand in for one.
Item {
    id: shadow

    property color color: Theme.colors.shadow
    property real radius: 8
    property real blur: 32
    property real offsetY: 12

    readonly property int ringCount: 8
    // Each ring's colour, so that the rings together reach the colour's own.
    readonly property color ringColor: Qt.rgba(color.r, color.g, color.b, 1 - Math.pow(1 - color.a, 1 / ringCount))
    readonly property var rings: {
        const out = []
        for (let i = 0; i < ringCount; ++i) {
            const spread = (i + 1) * blur / 2 / ringCount
            out.push({ spread: spread, radius: radius + spread, offsetY: offsetY, color: ringColor })
        }
        return out
    }

    Repeater {
        model: shadow.rings

        Rectangle {
            required property var modelData

            x: -modelData.spread
            y: modelData.offsetY - modelData.spread
            width: parent ? parent.width + 2 * modelData.spread : 0
            height: parent ? parent.height + 2 * modelData.spread : 0
            radius: modelData.radius
            color: modelData.color
        }
    }
}
