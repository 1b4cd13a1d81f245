import QtQuick
import Velmora.Ui

// A white-on-dark hover surface 34 px high, whatever the theme.
HoverBox {
    colors: Theme.darkColors
    implicitHeight: 34
    height: implicitHeight
    radius: 8
    horizontalPadding: 10
    fg: "white"
    activeFg: "white"
    activeBg: Qt.rgba(1, 1, 1, 0.16)
}
