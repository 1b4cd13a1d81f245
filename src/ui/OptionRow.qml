import QtQuick
import Velmora.Ui

// One row of an OptionList: the mark (a circle for one choice, a rounded
// square with a check for several), then the label; orange when ticked.
HoverBox {
    id: row

    property string label: ""
    property bool multi: false
    property bool ticked: false

    horizontalPadding: 12
    verticalPadding: 10
    radius: 8
    fillContent: true
    fg: ticked ? colors.orangeText : Theme.colors.text
    activeFg: fg

    Item {
        implicitHeight: Math.max(mark.height, text.implicitHeight)
        implicitWidth: mark.width + 12 + text.implicitWidth

        Rectangle {
            id: mark
            objectName: "optionMark"
            width: 18
            height: 18
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            radius: row.multi ? 4 : 9
            border.width: 2
            border.color: row.ticked ? Theme.orange : Theme.colors.textDim
            color: row.ticked ? Theme.orange : "transparent"

            Icon {
                anchors.centerIn: parent
                visible: row.multi && row.ticked
                glyph: Icons.Check
                size: 12
                color: Theme.onOrange
            }
        }

        Text {
            id: text
            anchors.left: mark.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text(row.label)
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: row.foreground
            wrapMode: Text.Wrap
        }
    }
}
