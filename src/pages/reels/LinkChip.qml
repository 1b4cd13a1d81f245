import QtQuick
import Velmora.Ui

// A title shown in a clip, on a translucent white pill; a tap opens it.
Rectangle {
    id: chip

    property string title: ""
    property string fullTitle: ""
    property var action: null

    implicitWidth: box.implicitWidth
    implicitHeight: box.implicitHeight
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.16)

    HoverBox {
        id: box
        anchors.fill: parent
        radius: chip.radius
        horizontalPadding: 10
        verticalPadding: 5
        fg: "white"
        activeFg: "white"
        activeBg: Qt.rgba(1, 1, 1, 0.14)
        tooltip: chip.fullTitle
        action: chip.action

        Row {
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.Film
                size: 14
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 220)
                text: chip.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: "white"
            }
        }
    }
}
