import QtQuick
import QtTest
import Velmora.Ui

Item {
    id: scene
    width: 500
    height: 400
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: textBox
        TextBox { width: 300; hint: "جستجو" }
    }

    // A form whose state keeps the text, as the pages' forms do: the box
    // shows the state's text and writes every edit back.
    Component {
        id: stateForm
        Column {
            property alias box: bound
            property alias other: next
            property string reply: ""
            property int lines: 1
            width: 300
            spacing: 10
            TextBox {
                id: bound
                width: 300
                maxLines: parent.lines
                text: parent.reply
                onEdited: (value) => parent.reply = value
            }
            TextBox {
                id: next
                width: 300
                maxLines: parent.lines
            }
        }
    }

    TestCase {
        name: "TextBox"
        when: windowShown

        function test_singleLineHeight() {
            const box = createTemporaryObject(textBox, scene)
            compare(box.height, 40)
            const tall = createTemporaryObject(textBox, scene, { height: 48 })
            compare(tall.height, 48)
        }

        function test_multiLineGrows() {
            const box = createTemporaryObject(textBox, scene, { maxLines: 4 })
            const line = (box.height - 20) / 3
            verify(line > 10)
            box.text = "a\nb\nc\nd"
            tryCompare(box, "height", line * 4 + 20)
            box.text = "a\nb\nc\nd\ne\nf"
            // Once the editor has laid out all six lines, the box stays at four.
            tryVerify(() => box.editor.contentHeight > line * 5)
            compare(box.height, line * 4 + 20)
        }

        function test_focusFrameAndEvents() {
            const box = createTemporaryObject(textBox, scene)
            const edits = createTemporaryObject(signalSpy, scene, { target: box, signalName: "edited" })
            const submits = createTemporaryObject(signalSpy, scene, { target: box, signalName: "submitted" })
            compare(box.border.color, Theme.colors.border)
            mouseClick(box)
            tryCompare(box, "focused", true)
            tryVerify(function () { return Qt.colorEqual(box.border.color, Theme.orange) })
            keyClick(Qt.Key_A)
            compare(edits.count, 1)
            compare(box.text, "a")
            keyClick(Qt.Key_Return)
            compare(submits.count, 1)
            compare(submits.signalArguments[0][0], "a")
        }

        function test_boundTextFollowsItsState_data() {
            return [{ tag: "one line", lines: 1 }, { tag: "several lines", lines: 3 }]
        }

        // A state that clears its text (a reply sent) clears the box, also
        // after the user typed into it; the next keystroke starts afresh.
        function test_boundTextFollowsItsState(data) {
            const form = createTemporaryObject(stateForm, scene, { lines: data.lines })
            const input = findChild(form.box, "textBoxInput")
            form.box.forceFocus()
            tryVerify(() => form.box.focused)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(form.reply, "ab")
            compare(form.box.text, "ab")
            form.reply = ""
            compare(form.box.text, "")
            compare(input.text, "")
            keyClick(Qt.Key_C)
            compare(form.reply, "c")
            form.reply = "از وضعیت"
            compare(input.text, "از وضعیت")
            compare(form.box.text, "از وضعیت")
        }

        // Tab goes on to the next box and Shift+Tab back, without typing a
        // tab into a box of several lines.
        function test_tabMovesToTheNextBox_data() {
            return [{ tag: "one line", lines: 1 }, { tag: "several lines", lines: 3 }]
        }

        function test_tabMovesToTheNextBox(data) {
            const form = createTemporaryObject(stateForm, scene, { lines: data.lines })
            form.box.forceFocus()
            tryVerify(() => form.box.focused)
            keyClick(Qt.Key_D)
            keyClick(Qt.Key_Tab)
            verify(form.other.focused)
            keyClick(Qt.Key_E)
            compare(form.box.text, "d")
            compare(form.other.text, "e")
            keyClick(Qt.Key_Backtab)
            verify(form.box.focused)
            keyClick(Qt.Key_F)
            compare(form.box.text, "df")
            compare(form.other.text, "e")
        }

        function test_ltrTextRtlHint() {
            const box = createTemporaryObject(textBox, scene, { ltr: true, password: true })
            const input = findChild(box, "textBoxInput")
            compare(input.effectiveHorizontalAlignment, TextInput.AlignLeft)
            compare(input.echoMode, TextInput.Password)
            const hint = findChild(box, "textBoxHint")
            compare(hint.effectiveHorizontalAlignment, Text.AlignRight)
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
