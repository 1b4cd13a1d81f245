import QtQuick
import Velmora.Ui

// One row of a settings panel: the title in bold with an optional subtitle
// below it, taking the free width, and the control at the row's end.
Item {
    id: row

    property string title: ""
    property string subtitle: ""
    default property Item control

    implicitHeight: Math.max(texts.implicitHeight, control ? control.implicitHeight : 0) + 20

    onControlChanged: {
        if (!control)
            return
        control.parent = row
        control.anchors.right = row.right
        control.anchors.verticalCenter = row.verticalCenter
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: row.control ? row.control.width + 16 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            objectName: "settingsRowTitle"
            width: parent.width
            text: Rtl.text(row.title)
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.bold: true
            wrapMode: Text.Wrap
            color: Theme.colors.text
        }
        Text {
            visible: row.subtitle !== ""
            width: parent.width
            text: Rtl.text(row.subtitle)
            textFormat: Text.PlainText
            font.pixelSize: 12
            wrapMode: Text.Wrap
            color: Theme.colors.textDim
        }
    }
}
