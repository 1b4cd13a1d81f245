pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Pages.Home

// An actor or director field with name suggestions below it while it has
// the focus; a click on a suggestion puts the name in the field.
Item {
    id: input

    property string tax: ""
    property string hint: ""
    // The field's text on start (what the query already holds).
    property string initialText: ""

    // Every change of the text, as typed or picked.
    signal textEdited(string text)
    // Enter in the field.
    signal submitted()

    implicitHeight: box.height

    // A suggestion was taken: the field shows it, caret at its end, and no
    // answer still on its way counts.
    function take(name) {
        suggest.pick()
        box.text = name
        const editor = box.editor as TextInput
        if (editor)
            editor.cursorPosition = name.length
        input.textEdited(name)
    }

    NameSuggestState {
        id: suggest
        tax: input.tax
    }

    TextBox {
        id: box
        objectName: "nameField_" + input.tax
        width: input.width
        hint: input.hint
        icon: Icons.User
        Component.onCompleted: text = input.initialText
        onEdited: (text) => {
            input.textEdited(text)
            suggest.edited(text)
        }
        onSubmitted: input.submitted()
    }

    T.Popup {
        id: overlay
        objectName: "nameSuggestions_" + input.tax
        parent: box
        y: box.height + 4
        x: 0
        width: box.width > 0 ? box.width : 240
        // The template sizes nothing itself: as high as the names, so that
        // the surface lies under all of them.
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        padding: 6
        modal: false
        focus: false
        closePolicy: T.Popup.NoAutoClose
        visible: box.focused && suggest.suggestions.length > 0
        // The dialogs' surface and border.
        background: Rectangle {
            objectName: "nameSuggestionsSurface"
            radius: 10
            color: Theme.colors.surface
            border.width: 1
            border.color: Theme.colors.borderStrong
        }

        contentItem: NameSuggestions {
            names: suggest.suggestions
            rowWidth: overlay.width - 12
            onPicked: (name) => input.take(name)
        }
    }
}
