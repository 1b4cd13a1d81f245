import QtQuick
import Velmora.Ui

// A form field with its label above it (12 px, muted) and 14 px below.
Item {
    id: field

    property string label: ""
    default property alias content: body.data

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 14

    Column {
        id: column
        width: field.width
        spacing: 0

        Text {
            objectName: "fieldLabel"
            width: parent.width
            text: Rtl.text(field.label)
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.colors.textMuted
        }
        Item {
            width: 1
            height: 6
        }
        StretchColumn {
            id: body
            width: parent.width
        }
    }
}
