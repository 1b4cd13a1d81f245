import QtQuick
import Velmora.Ui

// A small form for the dialog service's tests: it closes with its fields.
AppDialog {
    id: form

    property string name: ""

    title: "نام"
    preferredWidth: 360

    Text {
        objectName: "formName"
        text: form.name
        textFormat: Text.PlainText
        color: Theme.colors.text
    }

    actions: [
        Btn {
            objectName: "formSubmit"
            kind: BtnKind.Primary
            label: "ثبت"
            action: function () { form.route.done({ name: form.name, count: 2 }) }
        }
    ]
}
