pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Auth

// The four-digit code: four boxes over one invisible field that takes the
// typing, deleting and pasting. Persian digits become ASCII digits, anything
// else is dropped, and the box that the next digit goes to is orange while
// the field has the focus. The code lives in the caller's `code`; clearing
// it there empties the boxes. The caller writes `edited` back to `code`.
Item {
    id: codeInput

    property int length: 4
    property string code: ""
    // Called with the code every time the field holds four digits.
    property var completedAction: null

    signal edited(string code)

    readonly property bool focused: field.activeFocus
    readonly property int marked: CodeInputRules.markedBox(code.length, length)

    function changed() {
        const action = codeInput.completedAction
        if (code.length === length && typeof action === "function")
            action(code)
    }

    function forceFocus() { field.forceActiveFocus() }

    implicitWidth: 238
    implicitHeight: 58
    // Left to right whatever the page's direction: a code is typed and
    // read digit by digit from the left.
    readonly property bool keepsLeftToRight: true
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // The field takes the focus when the boxes are first shown.
    onVisibleChanged: if (visible) field.forceActiveFocus()
    Component.onCompleted: if (visible) field.forceActiveFocus()

    onCodeChanged: {
        if (field.text !== code)
            field.text = code
        changed()
    }

    Row {
        id: boxes
        anchors.centerIn: parent
        width: 238
        spacing: (238 - 4 * 52) / 3

        Repeater {
            model: codeInput.length
            Rectangle {
                id: box
                required property int index
                objectName: "codeBox" + index
                width: 52
                height: 58
                radius: 10
                color: Theme.colors.background
                border.width: 1.5
                border.color: codeInput.focused && box.index === codeInput.marked ? Theme.orange : Theme.colors.borderStrong

                Text {
                    anchors.centerIn: parent
                    text: codeInput.code.charAt(box.index)
                    textFormat: Text.PlainText
                    font.family: Theme.badgeFamily
                    font.pixelSize: 22
                    font.bold: true
                    color: Theme.colors.text
                }
            }
        }
    }

    TextInput {
        id: field
        objectName: "codeField"
        anchors.fill: boxes
        opacity: 0
        cursorVisible: false
        selectByMouse: false
        // A Tab stop like the fields around it; the marked box shows the focus.
        activeFocusOnTab: true
        inputMethodHints: Qt.ImhDigitsOnly
        color: "transparent"
        onTextChanged: {
            const filtered = CodeInputRules.filter(text, codeInput.length)
            if (filtered !== text) {
                text = filtered
                return
            }
            cursorPosition = text.length
            // The caller keeps the code; the boxes follow it back.
            if (codeInput.code !== text)
                codeInput.edited(text)
        }
    }
}
