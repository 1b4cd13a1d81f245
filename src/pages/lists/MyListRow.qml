import QtQuick
import Velmora.Ui

// One of the user's own lists: its title, count and description, with the
// edit and delete buttons; a click elsewhere opens the list.
HoverCard {
    id: row

    property var list: ({})
    property var editAction: null
    property var deleteAction: null

    action: function () { RouterContext.go("/lists/" + Number(row.list.id || 0).toFixed(0)) }
    implicitHeight: box.height

    Rectangle {
        id: box
        width: row.width
        height: Math.max(texts.implicitHeight, 32) + 28
        radius: 12
        color: Theme.colors.surface
        border.width: 1
        border.color: row.hovered ? Theme.colors.borderStrong : Theme.colors.border

        Column {
            id: texts
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: buttons.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Flow {
                width: parent.width
                spacing: 10
                Text {
                    objectName: "myListTitle"
                    text: Rtl.text(row.list.title || "")
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    color: Theme.colors.text
                }
                Text {
                    objectName: "myListCount"
                    text: Rtl.text(Number(row.list.count || 0).toFixed(0) + " عنوان")
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.colors.textDim
                }
            }
            Text {
                objectName: "myListDescription"
                visible: (row.list.description || "") !== ""
                width: parent.width
                text: Rtl.text(row.list.description || "")
                textFormat: Text.PlainText
                font.pixelSize: 12
                wrapMode: Text.Wrap
                color: Theme.colors.textMuted
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            IconBtn {
                objectName: "myListEdit"
                icon: Icons.Pencil
                size: 15
                tooltip: "ویرایش"
                action: row.editAction
            }
            IconBtn {
                objectName: "myListDelete"
                icon: Icons.Trash
                size: 15
                tooltip: "حذف"
                action: row.deleteAction
            }
        }
    }
}
