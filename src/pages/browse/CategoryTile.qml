import QtQuick
import Velmora.Ui

// One category: its name above the number of titles, on a card whose border
// turns orange and which rises a little while the pointer is over it.
HoverCard {
    id: tile

    property string title: ""
    property string subtitle: ""
    property color subtitleColor: Theme.colors.textDim

    implicitHeight: 84

    Rectangle {
        width: tile.width
        height: tile.height
        y: tile.hovered ? -3 : 0
        radius: 12
        color: Theme.colors.surface
        border.width: 1
        border.color: tile.hovered ? Theme.orange : Theme.colors.border

        Behavior on y { NumberAnimation { duration: 150 } }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Text {
                objectName: "categoryTitle"
                width: parent.width
                text: Rtl.text(tile.title)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 15
                font.bold: true
                color: Theme.colors.text
            }
            Text {
                width: parent.width
                text: Rtl.text(tile.subtitle)
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: tile.subtitleColor
            }
        }
    }
}
