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

    NameSuggestState {
        id: names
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
            names.edited(text)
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
        padding: 6
        modal: false
        focus: false
        closePolicy: T.Popup.NoAutoClose
        visible: box.focused && names.suggestions.length > 0
        background: Rectangle {
            radius: 10
            color: Theme.colors.surface
            border.width: 1
            border.color: Theme.colors.borderStrong
        }

        contentItem: Column {
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true

            Repeater {
                model: names.suggestions

                HoverBox {
                    id: row

                    required property string modelData

                    objectName: "nameSuggestion"
                    width: overlay.width - 12
                    height: 36
                    horizontalPadding: 10
                    action: function () {
                        names.pick()
                        box.text = row.modelData
                        const editor = box.editor as TextInput
                        if (editor)
                            editor.cursorPosition = row.modelData.length
                        input.textEdited(row.modelData)
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        text: Rtl.text(row.modelData)
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: row.foreground
                    }
                }
            }
        }
    }
}
