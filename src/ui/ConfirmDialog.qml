import QtQuick
import Velmora.Ui

// The yes/no question of confirmDialog.
AppDialog {
    id: confirm
    property string message: ""
    property string confirmLabel: ""
    preferredWidth: 420
    Item {
        implicitHeight: confirm.message !== "" ? messageText.implicitHeight : 0
        Text {
            id: messageText
            objectName: "confirmMessage"
            width: parent.width
            visible: confirm.message !== ""
            text: Rtl.text(confirm.message)
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.8
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
    actions: [
        Btn {
            objectName: "confirmCancel"
            kind: BtnKind.Ghost
            label: "انصراف"
            action: function () { confirm.route.done(false) }
        },
        Btn {
            objectName: "confirmAccept"
            kind: BtnKind.Primary
            label: confirm.confirmLabel
            action: function () { confirm.route.done(true) }
        }
    ]
}
