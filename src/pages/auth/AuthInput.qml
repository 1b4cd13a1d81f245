import QtQuick
import Velmora.Ui
import Velmora.Pages.Auth

// One form field of the sign-in page: its caption above a one-line box that
// reads left to right and keeps its text in the page's state, so that a mode
// change empties it. Enter runs the page action given, if any.
LabeledField {
    id: input

    required property AuthPageState auth
    required property string name
    property string caption: ""
    property string hint: ""
    property bool autofocus: false
    property bool password: false
    // The page action Enter starts; -1 for none.
    property int submitAction: -1

    function focusIfAsked() {
        if (autofocus && visible)
            box.forceFocus()
    }

    label: caption
    onVisibleChanged: focusIfAsked()
    Component.onCompleted: focusIfAsked()

    Connections {
        target: input.auth
        function onFieldsChanged() { box.text = input.auth.field(input.name) }
    }

    TextBox {
        id: box
        objectName: "authField:" + input.name
        hint: input.hint
        ltr: true
        password: input.password
        onEdited: (value) => input.auth.setField(input.name, value)
        onSubmitted: if (input.submitAction >= 0) input.auth.start(input.submitAction)
    }
}
