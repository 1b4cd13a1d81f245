import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Auth

Item {
    id: scene
    width: 400
    height: 200
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property string code: ""
    property var completions: []

    CodeInput {
        id: input
        anchors.centerIn: parent
        code: scene.code
        onEdited: (value) => scene.code = value
        completedAction: function (value) { scene.completions.push(value) }
    }

    TestCase {
        name: "CodeInput"
        when: windowShown

        function box(i) { return findChild(input, "codeBox" + i) }
        function marked() {
            for (let i = 0; i < 4; ++i)
                if (Qt.colorEqual(box(i).border.color, Theme.orange))
                    return i
            return -1
        }

        function init() {
            scene.code = ""
            scene.completions = []
            input.forceFocus()
        }

        function test_typingMarksTheNextBoxAndCompletes() {
            compare(marked(), 0)
            keyClick(Qt.Key_1)
            compare(scene.code, "1")
            compare(marked(), 1)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_3)
            compare(marked(), 3)
            compare(scene.completions.length, 0)
            keyClick(Qt.Key_4)
            compare(scene.code, "1234")
            compare(scene.completions, ["1234"])
            compare(marked(), 3)
            // A fifth digit is dropped.
            keyClick(Qt.Key_5)
            compare(scene.code, "1234")
            compare(findChild(input, "codeField").cursorPosition, 4)
            // Boxes left to right whatever the page's direction.
            verify(box(0).mapToItem(scene, 0, 0).x < box(3).mapToItem(scene, 0, 0).x)
        }

        function test_pasteKeepsDigits_data() {
            return [
                { tag: "persian", text: "۱۲۳۴", code: "1234" },
                { tag: "letters and blanks", text: "1a 2-3 b45", code: "1234" },
            ]
        }
        function test_pasteKeepsDigits(data) {
            findChild(input, "codeField").text = data.text
            compare(scene.code, data.code)
            compare(box(2).children[0].text, data.code.charAt(2))
        }

        function test_callerClearsTheBoxes() {
            scene.code = "12"
            compare(marked(), 2)
            scene.code = ""
            compare(box(0).children[0].text, "")
            compare(marked(), 0)
            compare(findChild(input, "codeField").text, "")
        }

        function test_withoutFocusNothingIsMarked() {
            scene.forceActiveFocus()
            compare(marked(), -1)
        }
    }
}
