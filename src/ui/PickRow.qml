import QtQuick
import Velmora.Ui

// One row of a pick list: an icon box, then the title over the subtitle, on
// a hover surface; a highlighted row is tinted red. A click anywhere on it
// calls its action.
HoverBox {
    id: row

    property int icon: 0
    property string title: ""
    property string subtitle: ""
    property bool highlight: false

    readonly property color red: Theme.brandRed

    fillContent: true
    padding: 10
    radius: 10
    activeBg: highlight ? Qt.rgba(red.r, red.g, red.b, 0.22) : Theme.colors.hover
    selected: highlight
    borderWidth: highlight ? 1 : 0
    borderColor: Qt.rgba(red.r, red.g, red.b, 0.45)

    Item {
        implicitHeight: Math.max(iconBox.height, texts.implicitHeight)

        Rectangle {
            id: iconBox
            objectName: "pickIconBox"
            width: 40
            height: 40
            radius: 8
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            color: row.highlight ? Qt.rgba(row.red.r, row.red.g, row.red.b, 0.18) : Theme.colors.hover

            Icon {
                anchors.centerIn: parent
                glyph: row.icon
                size: 18
                color: row.highlight ? Theme.colors.brandText : Theme.colors.text
            }
        }
        Column {
            id: texts
            anchors.left: iconBox.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: "pickTitle"
                width: parent.width
                text: Rtl.text(row.title)
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
                color: Theme.colors.text
            }
            Text {
                objectName: "pickSubtitle"
                width: parent.width
                text: Rtl.text(row.subtitle)
                textFormat: Text.PlainText
                font.pixelSize: 12
                elide: Text.ElideRight
                color: Theme.colors.textDim
            }
        }
    }
}
