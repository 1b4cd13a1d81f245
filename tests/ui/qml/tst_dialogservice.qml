import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Testing

// The dialog service from QML: a request made as a page state makes it is
// drawn by the host and answered by what the user does.
Item {
    id: scene
    width: 800
    height: 600
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    DialogHost {}

    TestCase {
        name: "DialogService"
        when: windowShown

        function dialogItem(name) {
            return findChild(Dialogs.windowRoot(scene), name)
        }

        function waitFor(name) {
            tryVerify(function () { const item = dialogItem(name); return item !== null && item.visible })
            return dialogItem(name)
        }

        function test_confirm_data() {
            return [
                { tag: "confirmed", how: "confirmAccept", answer: true },
                { tag: "cancelled", how: "confirmCancel", answer: false },
                { tag: "escape", how: "escape", answer: false },
            ]
        }

        function test_confirm(data) {
            const before = DialogProbe.answered
            DialogProbe.confirm("حذف", "این لیست حذف شود؟", "")
            const accept = waitFor("confirmAccept")
            compare(accept.label, "حذف")
            if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(dialogItem(data.how))
            tryCompare(DialogProbe, "answered", before + 1)
            compare(DialogProbe.lastAnswer, data.answer)
            tryVerify(function () { return dialogItem("confirmAccept") === null })
        }

        function test_form() {
            const before = DialogProbe.answered
            DialogProbe.form(Qt.resolvedUrl("../forms/NameForm.qml"), { name: "سارا" }, true)
            compare(waitFor("formName").text, "سارا")
            mouseClick(dialogItem("formSubmit"))
            tryCompare(DialogProbe, "answered", before + 1)
            compare(DialogProbe.lastAnswer.name, "سارا")
            compare(DialogProbe.lastAnswer.count, 2)
        }

        function test_formDismissed() {
            const before = DialogProbe.answered
            DialogProbe.form(Qt.resolvedUrl("../forms/NameForm.qml"), {}, true)
            waitFor("formSubmit")
            mouseClick(scene, 10, 10)
            tryCompare(DialogProbe, "answered", before + 1)
            compare(DialogProbe.lastAnswer, undefined)
        }
    }
}
