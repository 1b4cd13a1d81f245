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
