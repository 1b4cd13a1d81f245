import QtQuick
import Velmora.Ui

// The text field of forms in dialogs and pages: a frame whose border turns
// orange while the keyboard focus is inside, an optional icon at the start,
// the hint always right to left. One line (40 px unless the caller sets a
// height) or several (3 lines at first, growing to maxLines, then scrolling).
Rectangle {
    id: box

    property string text: ""
    property string hint: ""
    property int icon: 0
    property bool autofocus: false
    property color fill: Theme.colors.background
    property bool password: false
    property bool ltr: false
    property int maxLines: 1
    property int inputMethodHints: Qt.ImhNone
    readonly property bool multiLine: maxLines > 1
    // The text input or text edit inside: both are made, and the one the
    // line count asks for is shown.
    readonly property Item editor: multiLine ? multiInput : singleInput
    readonly property bool focused: editor ? editor.activeFocus : false

    // After every edit, with the new text. A caller that keeps the text in
    // its state binds `text` to it and writes the state here: typing keeps
    // that binding, so a state that clears or sets its text clears or sets
    // the box.
    signal edited(string text)
    // On Enter in a one-line box, on Ctrl+Enter in a multi-line one (where
    // Enter starts a new line).
    signal submitted(string text)

    function moveFocus(event, forward) {
        const next = editor.nextItemInFocusChain(forward)
        if (next && next !== editor) {
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            event.accepted = true
        }
    }

    function forceFocus() {
        if (editor)
            editor.forceActiveFocus()
    }

    implicitWidth: 240
    implicitHeight: multiLine ? Math.min(Math.max(metrics.height * 3, multiEditorHeight), metrics.height * maxLines) + 20 : 40
    readonly property real multiEditorHeight: multiLine ? multiInput.contentHeight : 0
    color: fill
    radius: 8
    border.width: 1
    border.color: focused ? Theme.colors.orangeText : Theme.colors.border
    Behavior on border.color { ColorAnimation { duration: 120 } }

    FontMetrics {
        id: metrics
        font.pixelSize: 13
        font.family: Theme.textFamily
    }

    Icon {
        id: leading
        visible: box.icon !== 0
        glyph: box.icon
        size: 16
        color: Theme.colors.textDim
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: box.multiLine ? undefined : parent.verticalCenter
        anchors.top: box.multiLine ? parent.top : undefined
        anchors.topMargin: box.multiLine ? 12 : 0
    }

    Item {
        id: field
        anchors.fill: parent
        anchors.leftMargin: leading.visible ? 12 + 16 + 8 : 12
        anchors.rightMargin: 12

        Text {
            objectName: "textBoxHint"
            visible: box.text.length === 0
            text: Rtl.text(box.hint)
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.colors.textDim
            // The hint reads right to left whatever the field's direction.
            LayoutMirroring.enabled: false
            horizontalAlignment: Text.AlignRight
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: box.multiLine ? undefined : parent.verticalCenter
            anchors.top: box.multiLine ? parent.top : undefined
            anchors.topMargin: box.multiLine ? 10 : 0
            elide: Text.ElideLeft
        }

        TextInput {
            id: singleInput
            objectName: box.multiLine ? "" : "textBoxInput"
            anchors.fill: parent
            visible: !box.multiLine
            enabled: visible
            text: box.text
            verticalAlignment: TextInput.AlignVCenter
            LayoutMirroring.enabled: false
            horizontalAlignment: box.ltr ? TextInput.AlignLeft : TextInput.AlignRight
            font.pixelSize: 13
            color: Theme.colors.text
            selectionColor: Theme.selection
            selectedTextColor: Theme.colors.text
            selectByMouse: true
            clip: true
            echoMode: box.password ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: box.inputMethodHints
            cursorDelegate: cursor
            activeFocusOnTab: visible
            // Only the shown editor writes the box's text back.
            onTextChanged: if (!box.multiLine) writer.write(text)
            onTextEdited: box.edited(text)
            onAccepted: box.submitted(text)
        }

        Flickable {
            id: flick
            anchors.fill: parent
            visible: box.multiLine
            enabled: visible
            contentWidth: width
            contentHeight: multiInput.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            function ensureVisible(r) {
                if (contentY >= r.y)
                    contentY = r.y
                else if (contentY + height <= r.y + r.height)
                    contentY = r.y + r.height - height
            }
            TextEdit {
                id: multiInput
                objectName: box.multiLine ? "textBoxInput" : ""
                width: flick.width
                topPadding: 10
                bottomPadding: 10
                text: box.text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                LayoutMirroring.enabled: false
                horizontalAlignment: box.ltr ? TextEdit.AlignLeft : TextEdit.AlignRight
                font.pixelSize: 13
                color: Theme.colors.text
                selectionColor: Theme.selection
                selectedTextColor: Theme.colors.text
                selectByMouse: true
                inputMethodHints: box.inputMethodHints
                cursorDelegate: cursor
                activeFocusOnTab: box.multiLine
                // Tab moves on to the next field rather than typing a tab.
                Keys.onTabPressed: (event) => box.moveFocus(event, true)
                Keys.onBacktabPressed: (event) => box.moveFocus(event, false)
                Keys.onPressed: (event) => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && (event.modifiers & ~Qt.KeypadModifier) === Qt.ControlModifier) {
                        box.submitted(text)
                        event.accepted = true
                    }
                }
                onTextChanged: {
                    if (box.multiLine && box.text !== text) {
                        writer.write(text)
                        box.edited(text)
                    }
                }
                onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)
            }
        }
    }

    Component.onCompleted: if (autofocus) forceFocus()

    TextBoxWriter {
        id: writer
        target: box
    }

    Component {
        id: cursor
        Rectangle {
            id: caret
            width: 1.5
            color: Theme.colors.orangeText
            visible: parent.activeFocus
            SequentialAnimation on opacity {
                loops: Animation.Infinite
                running: caret.visible
                PropertyAction { value: 1 }
                PauseAnimation { duration: 500 }
                PropertyAction { value: 0 }
                PauseAnimation { duration: 500 }
            }
        }
    }
}
