import QtQuick
import Velmora.Ui

// A white glyph on a 40 x 38 hover surface, whatever the theme.
HoverBox {
    id: button

    property int glyph: 0
    property bool filled: false
    property real size: 20

    colors: Theme.darkColors
    implicitWidth: 40
    implicitHeight: 38
    width: implicitWidth
    height: implicitHeight
    radius: 6
    fg: "white"
    activeFg: "white"
    activeBg: Qt.rgba(1, 1, 1, 0.16)

    Icon {
        colors: Theme.darkColors
        glyph: button.glyph
        filled: button.filled
        size: button.size
        color: "white"
    }
}
