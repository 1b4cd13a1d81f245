import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Account

// A new content request: the type, the name and the release year. Closes
// with {sent: true} once the service took it.
AppDialog {
    id: dialog

    preferredWidth: 560
    headerItem: ColumnLayout {
        spacing: 4

        Text {
            text: Rtl.text("درخواست جدید")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            font.family: Theme.textFamily
            color: Theme.colors.orangeText
        }
        Text {
            text: Rtl.text("فیلم یا سریالی که می‌خواهید اضافه شود")
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            font.family: Theme.textFamily
            color: Theme.colors.text
        }
    }

    ColumnLayout {
        spacing: 14

        NewRequestState {
            id: state
            onSent: if (dialog.route) dialog.route.done({ sent: true })
        }

        Segmented {
            Layout.fillWidth: true
            expand: true
            items: state.types
            value: state.type
            onChanged: (value) => state.type = value
        }
        LabeledField {
            Layout.fillWidth: true
            label: "نام (ترجیحا انگلیسی)"

            TextBox {
                objectName: "requestName"
                autofocus: true
                onEdited: (value) => state.name = value
            }
        }
        LabeledField {
            Layout.fillWidth: true
            label: "سال انتشار"

            TextBox {
                objectName: "requestYear"
                ltr: true
                inputMethodHints: Qt.ImhDigitsOnly
                onEdited: (value) => state.year = value
                onSubmitted: if (state.canSend) state.send()
            }
        }
    }

    actions: [
        Btn {
            kind: BtnKind.Ghost
            label: "انصراف"
            action: function () { if (dialog.route) dialog.route.done(false) }
        },
        Btn {
            objectName: "sendRequest"
            label: "ثبت درخواست"
            loading: state.busy
            action: state.canSend ? function () { state.send() } : null
        }
    ]
}
