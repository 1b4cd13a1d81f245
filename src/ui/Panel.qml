import QtQuick
import Velmora.Ui

// A titled card: 20 px of padding, the surface fill, a hairline border and
// corner radius 14, holding the title (15 px, bold) and its content
// stretched to the card's width. `margin` (or one side of it) is the room
// outside the card.
Item {
    id: panel

    property string title: ""
    default property alias content: body.data
    property real margin: 0
    property real topMargin: margin
    property real bottomMargin: margin
    property real leftMargin: margin
    property real rightMargin: margin

    implicitWidth: column.implicitWidth + 40 + leftMargin + rightMargin
    implicitHeight: column.implicitHeight + 40 + topMargin + bottomMargin

    Rectangle {
        objectName: "panelCard"
        anchors.fill: parent
        anchors.topMargin: panel.topMargin
        anchors.bottomMargin: panel.bottomMargin
        anchors.leftMargin: panel.leftMargin
        anchors.rightMargin: panel.rightMargin
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        radius: 14

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 0

            Text {
                objectName: "panelTitle"
                visible: panel.title !== ""
                width: parent.width
                text: Rtl.text(panel.title)
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                wrapMode: Text.Wrap
                color: Theme.colors.text
            }
            Item {
                visible: panel.title !== ""
                width: 1
                height: 14
            }
            StretchColumn {
                id: body
                width: parent.width
            }
        }
    }
}
