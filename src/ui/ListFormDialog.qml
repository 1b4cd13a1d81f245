import QtQuick
import QtQuick.Layouts
import Velmora.Ui

// Makes a list (no list given) or edits one's title and description. Closes
// with true once the service took it; "انصراف", the close button and the
// backdrop close it without.
AppDialog {
    id: dialog

    // The list to edit (a map of publicListToMap), or null to make one.
    property var list: null
    readonly property ListFormState form: ListFormState {
        onSaved: if (dialog.route) dialog.route.done(true)
    }

    preferredWidth: 560
    Component.onCompleted: {
        form.list = dialog.list
        titleBox.forceFocus()
    }

    headerItem: Column {
        spacing: 2
        Text {
            objectName: "listFormHeading"
            width: parent.width
            text: Rtl.text(dialog.form.heading)
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.colors.orangeText
        }
        Text {
            objectName: "listFormSubheading"
            width: parent.width
            text: Rtl.text(dialog.form.subheading)
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.4
            wrapMode: Text.Wrap
            color: Theme.colors.text
        }
    }

    ColumnLayout {
        spacing: 8

        Text {
            text: Rtl.text("عنوان")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.colors.textMuted
        }
        TextBox {
            id: titleBox
            objectName: "listTitleBox"
            Layout.fillWidth: true
            text: dialog.form.title
            onEdited: (value) => dialog.form.title = value
            onSubmitted: if (dialog.form.canSubmit) dialog.form.submit()
        }
        Item { implicitHeight: 6 }
        Text {
            text: Rtl.text("توضیحات (اختیاری)")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.colors.textMuted
        }
        TextBox {
            objectName: "listDescriptionBox"
            Layout.fillWidth: true
            maxLines: 3
            text: dialog.form.description
            onEdited: (value) => dialog.form.description = value
        }
    }

    actions: [
        Btn {
            objectName: "listFormCancel"
            kind: BtnKind.Ghost
            label: "انصراف"
            action: function () { if (dialog.route) dialog.route.done(false) }
        },
        Btn {
            objectName: "listFormSubmit"
            kind: BtnKind.Primary
            label: dialog.form.submitLabel
            loading: dialog.form.busy
            action: dialog.form.canSubmit ? function () { dialog.form.submit() } : null
        }
    ]
}
