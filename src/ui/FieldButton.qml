import QtQuick
import Velmora.Ui

// A field row of the advanced search: the field's label and a chevron in a
// 46 px card, orange while the field holds a filter.
HoverCardBorder {
    id: field

    property string label: ""
    property bool active: false

    implicitHeight: 46

    Rectangle {
        objectName: "fieldCard"
        color: Theme.colors.background
        radius: 14
        border.width: 1
        border.color: field.active ? Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.45)
                                   : field.hovered ? Theme.colors.borderStrong : Theme.colors.border
        Behavior on border.color { ColorAnimation { duration: 120 } }

        Text {
            objectName: "fieldLabel"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text(field.label)
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: field.active ? Theme.colors.orangeText : Theme.colors.text
            elide: Text.ElideRight
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.ChevronDown
            size: 16
            color: field.active ? Theme.colors.orangeText : Theme.colors.textMuted
        }
    }
}
