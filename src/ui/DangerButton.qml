import QtQuick
import Velmora.Ui

// The red action button, filled or outlined. It acts only with an action and
// while not busy; otherwise it is drawn at half opacity and its content is
// dimmed further. Busy shows no spinner.
Item {
    id: button

    property string label: ""
    property int icon: 0
    // Called on a click; null disables the button.
    property var action: null
    property bool filled: false
    property bool busy: false

    readonly property bool interactive: typeof action === "function" && !busy
    readonly property color foreground: filled ? "white" : Theme.colors.dangerText

    implicitHeight: 40
    implicitWidth: box.implicitWidth
    opacity: interactive ? 1 : 0.5

    Rectangle {
        objectName: "dangerFrame"
        anchors.fill: parent
        radius: 8
        color: button.filled ? Theme.dangerFill : "transparent"
        border.width: button.filled ? 0 : 1
        border.color: Qt.rgba(Theme.dangerRed.r, Theme.dangerRed.g, Theme.dangerRed.b, 0.5)
    }

    HoverBox {
        id: box
        objectName: "dangerBox"
        anchors.fill: parent
        action: button.interactive ? button.action : null
        radius: 8
        horizontalPadding: 20
        activeBg: button.filled ? Theme.dangerRed
                                : Qt.rgba(Theme.dangerRed.r, Theme.dangerRed.g, Theme.dangerRed.b, 0.12)
        fg: button.foreground
        activeFg: button.foreground

        Row {
            spacing: 8
            Icon {
                visible: button.icon !== 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: button.icon
                size: 16
                color: box.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text(button.label)
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.bold: true
                color: box.foreground
            }
        }
    }
}
