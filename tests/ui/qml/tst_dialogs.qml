import QtQuick
import QtTest
import QtQuick.Window
import Velmora.Ui

Item {
    id: scene
    width: 800
    height: 500
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ToastOverlay { id: toasts }

    property var result: "unset"
    property var route: null
    function keep(r) { scene.route = r }

    Component {
        id: listDialog
        AppDialog {
            title: "فهرست"
            preferredWidth: 480
            ListView {
                objectName: "longList"
                implicitHeight: contentHeight
                clip: true
                model: 60
                delegate: Text {
                    required property int index
                    text: "ردیف " + index
                    height: 30
                }
            }
        }
    }

    // A form dialog: two fields and the dialog's buttons.
    Component {
        id: formDialog
        AppDialog {
            title: "تیکت جدید"
            preferredWidth: 480
            property alias first: firstBox
            property alias second: secondBox
            Column {
                spacing: 8
                TextBox { id: firstBox; objectName: "firstBox"; width: 300; autofocus: true }
                TextBox { id: secondBox; objectName: "secondBox"; width: 300; maxLines: 3 }
            }
            actions: [
                Btn { objectName: "formSend"; label: "ارسال"; action: function () { scene.route.done("sent") } }
            ]
        }
    }

    // A chooser: tiles and no buttons, as the link chooser.
    Component {
        id: choiceDialog
        AppDialog {
            title: "انتخاب"
            Column {
                HoverBox { objectName: "choiceOff"; width: 200; height: 40 }
                HoverBox { objectName: "choiceA"; width: 200; height: 40; action: function () { scene.route.done("a") } }
                HoverBox { objectName: "choiceB"; width: 200; height: 40; action: function () { scene.route.done("b") } }
            }
        }
    }

    Component {
        id: escDialog
        EscHandler {
            property int escapes: 0
            escapeAction: function () { escapes += 1 }
            AppDialog { title: "عنوان"; Item { implicitHeight: 40 } }
        }
    }

    TestCase {
        name: "Dialogs"
        when: windowShown

        function init() {
            if (scene.route && scene.route.visible) {
                scene.route.done(undefined)
                tryVerify(function () { return !scene.route || !scene.route.visible })
                wait(0)
            }
            scene.result = "unset"
            scene.route = null
            ToastController.clear()
        }

        function open(promise) {
            promise.then(function (v) { scene.result = v })
            verify(scene.route)
            tryCompare(scene.route, "opacity", 1)
            return scene.route
        }

        function confirm() {
            return open(Dialogs.confirmDialog(scene, "حذف", "این نظر حذف شود؟", "پیام", scene.keep))
        }

        function test_confirmAccepts() {
            const route = confirm()
            const accept = findChild(route.dialog, "confirmAccept")
            compare(accept.label, "حذف")
            compare(findChild(route.dialog, "confirmMessage").text, Rtl.text("پیام"))
            mouseClick(accept)
            tryCompare(scene, "result", true)
        }

        // Once a dialog shows, the keys act on it at once: its primary
        // action, else its first choice, holds the focus, unless one of its
        // fields took it; Enter then presses it.
        function test_focusOnOpen_data() {
            return [{ tag: "confirmation", focused: "confirmAccept", result: true },
                    { tag: "chooser", focused: "choiceA", result: "a" },
                    { tag: "form", focused: "firstBox", result: "unset" }]
        }
        function test_focusOnOpen(data) {
            let route = null
            if (data.tag === "confirmation")
                route = confirm()
            else
                route = open(Dialogs.showAppDialog(scene, data.tag === "chooser" ? choiceDialog : formDialog, {}, true,
                                                   scene.keep))
            const wanted = findChild(route.dialog, data.focused)
            tryVerify(() => wanted.activeFocus || (wanted.focused ?? false))
            if (data.tag === "form")
                return
            keyClick(Qt.Key_Return)
            tryCompare(scene, "result", data.result)
        }

        function test_confirmClosedOtherwise_data() {
            return [{ tag: "cancel" }, { tag: "backdrop" }, { tag: "escape" }, { tag: "close button" }]
        }

        function test_confirmClosedOtherwise(data) {
            const route = confirm()
            if (data.tag === "cancel")
                mouseClick(findChild(route.dialog, "confirmCancel"))
            else if (data.tag === "backdrop")
                mouseClick(scene, 10, 10)
            else if (data.tag === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(route.dialog, "dialogClose"))
            tryCompare(scene, "result", false)
        }

        function test_notDismissible() {
            const route = open(Dialogs.showAppDialog(scene, listDialog, {}, false, scene.keep))
            mouseClick(scene, 10, 10)
            keyClick(Qt.Key_Escape)
            wait(50)
            compare(route.visible, true)
            compare(scene.result, "unset")
            route.done(7)
            tryCompare(scene, "result", 7)
        }

        function test_escHandlerTakesEscape() {
            const route = open(Dialogs.showAppDialog(scene, escDialog, {}, true, scene.keep))
            keyClick(Qt.Key_Escape)
            compare(route.dialog.escapes, 1)
            compare(route.visible, true)
            mouseClick(scene, 10, 10)
            tryCompare(scene, "result", undefined)
        }

        // A form in a dialog by keyboard alone: the first field has the
        // focus, Tab goes through the fields to the button and the close
        // button, never behind the dialog; Enter on the button sends, and
        // Escape from any of them closes the dialog.
        function test_formByKeyboard() {
            let route = open(Dialogs.showAppDialog(scene, formDialog, {}, true, scene.keep))
            const form = route.dialog
            tryVerify(() => form.first.focused)
            keyClick("a")
            keyClick(Qt.Key_Tab)
            verify(form.second.focused)
            keyClick("b")
            compare(form.first.text, "a")
            compare(form.second.text, "b")
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = scene.Window.activeFocusItem
                let inside = false
                for (let up = focused; up; up = up.parent)
                    inside = inside || up === form
                verify(inside, "Tab left the dialog")
            }
            for (let i = 0; i < 6 && !findChild(form, "formSend").activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(findChild(form, "formSend").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(scene, "result", "sent")

            scene.result = "unset"
            route = open(Dialogs.showAppDialog(scene, formDialog, {}, true, scene.keep))
            tryVerify(() => route.dialog.first.focused)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Escape)
            tryCompare(scene, "result", undefined)
        }

        function test_dialogHeightLimit() {
            const route = open(Dialogs.showAppDialog(scene, listDialog, {}, true, scene.keep))
            const card = route.dialog
            compare(card.width, 480)
            compare(card.height, scene.height - 80)
            const list = findChild(card, "longList")
            verify(list.height < list.contentHeight)
            route.dismiss()
            tryCompare(scene, "result", undefined)
        }

        function test_atMostThreeToasts() {
            ToastController.lifetimeMs = 60000
            for (const text of ["یک", "دو", "سه", "چهار"])
                ToastController.show(text)
            compare(ToastController.count, 3)
            const column = findChild(toasts.toastLayer, "toastColumn")
            compare(findChild(toasts.toastLayer, "toastRepeater").count, 3)
            const first = findChild(column, "toast")
            compare(findChild(first, "toastText").text, Rtl.text("دو"))
            ToastController.clear()
            ToastController.lifetimeMs = 3500
        }

        function test_toastsCentredAndWrapped() {
            ToastController.lifetimeMs = 60000
            ToastController.show("ذخیره شد")
            ToastController.show("Velmora " + "این یک پیام بسیار طولانی برای آزمودن شکستن سطرهاست ".repeat(12))
            const layer = toasts.toastLayer
            const repeater = findChild(layer, "toastRepeater")
            compare(repeater.count, 2)
            const narrow = findChild(repeater.itemAt(0), "toast")
            const wide = findChild(repeater.itemAt(1), "toast")
            for (const card of [narrow, wide]) {
                const left = card.mapToItem(layer, 0, 0).x
                // Centred in the window, whatever the width.
                verify(Math.abs(left + card.width / 2 - layer.width / 2) <= 1, "centre " + (left + card.width / 2))
                verify(left >= 0 && left + card.width <= layer.width, "inside " + left + " " + card.width)
            }
            verify(narrow.width < layer.width / 2)
            // The long one keeps 24 px of the window free a side and wraps.
            compare(wide.width, layer.width - 48)
            const text = findChild(wide, "toastText")
            verify(text.lineCount > 1)
            compare(wide.height, text.height + 20)
            verify(text.contentWidth <= text.width)
            ToastController.clear()
            ToastController.lifetimeMs = 3500
        }

        function test_toastAboveADialog() {
            const route = open(Dialogs.confirmDialog(scene, "خروج", "خروج؟", "", scene.keep))
            ToastController.show("پیام")
            const card = findChild(toasts.toastLayer, "toast")
            verify(card)
            // In the window's overlay, above the popups and their backdrop.
            compare(toasts.toastLayer.parent, toasts.overlayItem)
            verify(toasts.overlayItem !== null)
            verify(toasts.toastLayer.z > route.z)
            verify(card.visible)
            // The toast does not take the pointer: the dialog still closes.
            mouseClick(findChild(route.dialog, "confirmAccept"))
            tryCompare(scene, "result", true)
        }
    }
}
