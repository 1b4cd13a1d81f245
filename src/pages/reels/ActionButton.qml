import QtQuick
import Velmora.Ui

// One action beside a clip: its glyph and, when given, a count under it.
HoverBox {
    id: button

    property int icon: 0
    property bool filled: false
    property string count: ""
    property bool hasCount: false
    // The colour of glyph and count; the muted text colour when not set.
    property color tint: "transparent"
    readonly property color shown: tint.a > 0 ? tint : (hovered ? colors.text : colors.textMuted)

    width: 52
    padding: 6
    radius: 10

    Column {
        spacing: 2

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: button.icon
            filled: button.filled
            size: 24
            color: button.shown
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: button.hasCount
            text: button.count
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: button.shown
        }
    }
}
