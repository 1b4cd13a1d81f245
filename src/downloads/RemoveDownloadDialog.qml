import QtQuick
import Velmora.Ui

// The question before a download is removed: from the list only, or with
// its files on disk. Closes with {deleteFiles}; any other way of closing
// removes nothing.
AppDialog {
    id: dialog

    property string itemTitle: ""
    property string fileName: ""

    preferredWidth: 560
    showClose: true

    headerItem: Column {
        spacing: 0

        Text {
            width: parent.width
            text: Rtl.text("حذف دانلود")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            color: Theme.colors.dangerText
        }
        Text {
            objectName: "removeTitle"
            width: parent.width
            text: dialog.itemTitle
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.6
            wrapMode: Text.Wrap
            color: Theme.colors.text
        }
        Text {
            objectName: "removeFile"
            width: parent.width
            LayoutMirroring.enabled: false
            horizontalAlignment: Text.AlignRight
            text: "\u200E" + dialog.fileName
            textFormat: Text.PlainText
            font.pixelSize: 12
            wrapMode: Text.WrapAnywhere
            color: Theme.colors.textMuted
        }
    }

    actions: [
        Btn {
            objectName: "removeFromList"
            kind: BtnKind.Ghost
            label: "فقط از لیست"
            action: function () { dialog.route.done({ deleteFiles: false }) }
        },
        DangerButton {
            objectName: "removeWithFiles"
            filled: true
            label: "حذف فایل از دیسک"
            action: function () { dialog.route.done({ deleteFiles: true }) }
        }
    ]
}
