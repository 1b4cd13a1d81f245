import QtQuick
import QtQuick.Window
import QtTest
import Velmora.Ui
import Velmora.Pages
import Velmora.Pages.Account
import Velmora.Pages.Title
import Velmora.Testing

// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// Every form and dialog by the keyboard alone: Tab visits its stops in
// reading order (top to bottom, right to left along a row), each showing
// its ring or a caret; nothing pressable lacks a stop; Tab never types into
// a field; filled, the send button is a stop; a dialog keeps Tab and
// Shift+Tab inside itself, and Escape closes it.
Item {
    id: scene
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property var route: null
    function keep(r) { scene.route = r }

    Component {
        id: newTicket
        NewTicketDialog {}
    }
    Component {
        id: newRequest
        NewRequestDialog {}
    }
    Component {
        id: listForm
        ListFormDialog {}
    }
    Component {
        id: deleteAccount
        DeleteAccountDialog {}
    }
    Component {
        id: checkout
        Checkout {}
    }
    Component {
        id: commentForm
        CommentForm { width: 900; postId: 5 }
    }
    Component {
        id: routePage
        RoutePage { anchors.fill: parent }
    }
    // A page in a window too low for all of it.
    Component {
        id: lowRoutePage
        RoutePage { width: 1280; height: 300 }
    }

    TestCase {
        name: "FormKeys"
        when: windowShown

        function cleanup() {
            if (scene.route && scene.route.visible) {
                scene.route.dismiss()
                tryVerify(() => !scene.route || !scene.route.visible, 20000)
            }
            scene.route = null
            PageSupport.stopSession()
            PageSupport.signOut()
        }

        function within(item, outer) {
            for (let up = item; up; up = up.parent)
                if (up === outer)
                    return true
            return false
        }
        function isField(item) {
            return item !== null && item.cursorPosition !== undefined
        }
        function describe(item) {
            if (!item)
                return "nothing"
            for (let up = item; up; up = up.parent) {
                if (up.objectName)
                    return up.objectName + " (" + item + ")"
                const text = (up.label || "") + (typeof up.text === "string" ? up.text : "")
                if (text)
                    return "\"" + text.slice(0, 20) + "\" (" + item + ")"
            }
            return String(item)
        }
        function shown(item) {
            return item.visible && item.enabled && item.opacity > 0.01
        }
        // The Tab stops under `root` in focus-chain order; pressables
        // without one are added to `failures` when given.
        function stopsOf(root, failures) {
            const out = []
            const collect = (item) => {
                if (!shown(item))
                    return
                if (item.activeFocusOnTab && item.width > 0 && item.height > 0)
                    out.push(item)
                if (failures && item.cursorShape === Qt.PointingHandCursor && item.pressed !== undefined
                    && item.containsMouse !== undefined) {
                    let reached = false
                    for (let up = item.parent; up && !reached; up = up.parent)
                        reached = up.activeFocusOnTab
                    if (!reached)
                        failures.push("pressable without a Tab stop: " + describe(item))
                }
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(root)
            return out
        }
        function boxOf(item) {
            const p = item.mapToItem(null, 0, 0)
            return { left: p.x, top: p.y, right: p.x + item.width, bottom: p.y + item.height }
        }
        function ringShown(stop) {
            if (isField(scene.Window.activeFocusItem))
                return true
            let found = false
            const look = (item) => {
                if (found || !item.visible)
                    return
                if (item.border !== undefined && item.control !== undefined && item.control !== null
                    && within(stop, item.control) && item.control.activeFocus)
                    found = true
                for (let i = 0; i < item.children.length; ++i)
                    look(item.children[i])
            }
            for (let up = stop; up && !found; up = up.parent)
                look(up)
            return found
        }
        function focusedStop(stops) {
            const focused = scene.Window.activeFocusItem
            for (let i = 0; i < stops.length; ++i)
                if (within(focused, stops[i]))
                    return i
            return -1
        }

        // Walks the form under `root` (a dialog's route when `dialog`),
        // typing `fills` into the empty fields on the way; `send` is the
        // object name of the button Tab must reach once they are filled.
        function walk(root, fills, send, dialog) {
            const failures = []
            let stops = stopsOf(root, failures)
            verify(stops.length > 0, "no Tab stop")
            for (let i = 1; i < stops.length; ++i) {
                const a = boxOf(stops[i - 1]), b = boxOf(stops[i])
                const sameRow = b.top < a.bottom - 2 && a.top < b.bottom - 2
                if ((sameRow && (b.left + b.right) / 2 > (a.left + a.right) / 2 + 1) || (!sameRow && b.bottom <= a.top + 2))
                    failures.push("out of reading order: " + describe(stops[i - 1]) + ", then " + describe(stops[i]))
            }
            stops[0].forceActiveFocus()
            tryVerify(() => focusedStop(stops) === 0, 20000)
            // Once round the stops, filling the fields on the way (a filled
            // form may have more stops: they are taken afresh at each one).
            let filled = 0
            for (let steps = 0; steps < 60; ++steps) {
                const field = scene.Window.activeFocusItem
                const i = focusedStop(stops)
                if (!ringShown(stops[i]))
                    failures.push("no focus ring: " + describe(stops[i]))
                if (isField(field) && filled < fills.length && field.text === "") {
                    for (const c of fills[filled])
                        keyClick(c)
                    filled += 1
                }
                stops = stopsOf(root, null)
                const at = focusedStop(stops)
                const before = isField(field) ? field.text : ""
                if (at + 1 === stops.length && !dialog)
                    break
                const next = at + 1 === stops.length ? 0 : at + 1
                keyClick(Qt.Key_Tab)
                if (isField(field) && field.text !== before)
                    failures.push("Tab typed into " + describe(field))
                if (focusedStop(stops) !== next) {
                    failures.push("Tab from " + describe(stops[at]) + " went to "
                                  + describe(scene.Window.activeFocusItem) + ", not " + describe(stops[next]))
                    break
                }
                if (next === 0)
                    break
            }
            if (filled < fills.length)
                failures.push(filled + " of " + fills.length + " fields filled")
            if (send !== "") {
                stops = stopsOf(root, null)
                stops[0].forceActiveFocus()
                let reached = false
                for (let i = 0; i < stops.length && !reached; ++i) {
                    reached = within(scene.Window.activeFocusItem, findChild(root, send))
                    if (!reached)
                        keyClick(Qt.Key_Tab)
                }
                if (!reached)
                    failures.push("Tab does not reach " + send + " among " + stops.map(describe).join(", "))
            }
            if (dialog) {
                stops = stopsOf(root, null)
                stops[0].forceActiveFocus()
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                if (focusedStop(stops) !== stops.length - 1)
                    failures.push("Shift+Tab from the first stop went to " + describe(scene.Window.activeFocusItem))
                keyClick(Qt.Key_Escape)
                tryVerify(() => !scene.route || !scene.route.visible, 20000, "Escape left the dialog open")
            }
            compare(failures, [])
        }

        function openDialog(component) {
            Dialogs.showAppDialog(scene, component, {}, true, scene.keep)
            verify(scene.route)
            tryCompare(scene.route, "opacity", 1, 20000)
            return scene.route
        }

        function test_dialog_data() {
            return [
                { tag: "new ticket", component: newTicket, fills: ["Playback", "Episode three stops."], send: "sendTicket" },
                { tag: "new request", component: newRequest, fills: ["Heat", "1995"], send: "sendRequest" },
                { tag: "list form", component: listForm, fills: ["Nights", "Quiet films"], send: "listFormSubmit" },
                { tag: "delete account", component: deleteAccount, fills: ["secret"], send: "deleteAccountConfirm" },
            ]
        }
        function test_dialog(data) {
            PageSupport.signIn()
            const route = openDialog(data.component)
            waitForRendering(route.contentItem)
            walk(route.contentItem, data.fills, data.send, true)
        }

        // The send keys: Enter in a dialog's last one-line field sends its
        // form, as the sign-in card does; Ctrl+Enter sends from a multi-line
        // box that sends, where Enter alone starts a new line.
        function test_sendKeys_data() {
            const ticket = [["ticketTitle", "Playback"], ["ticketMessage", "Episode three stops."]]
            return [
                { tag: "ticket title", component: newTicket, fills: ticket, from: "ticketTitle", ctrl: false,
                  key: "user-send-ticket" },
                { tag: "ticket message", component: newTicket, fills: ticket, from: "ticketMessage", ctrl: true,
                  key: "user-send-ticket" },
                { tag: "request year", component: newRequest, fills: [["requestName", "Heat"], ["requestYear", "1995"]],
                  from: "requestYear", ctrl: false, key: "user-send-request" },
                { tag: "list title", component: listForm, fills: [["listTitleBox", "Nights"]], from: "listTitleBox",
                  ctrl: false, key: "create-user-list" },
                { tag: "comment", component: commentForm, fills: [["commentText", "Great film."]], from: "commentText",
                  ctrl: true, key: "send-comment" },
            ]
        }
        function test_sendKeys(data) {
            PageSupport.signIn()
            let root = null
            if (data.component === commentForm) {
                root = createTemporaryObject(commentForm, scene)
            } else {
                root = openDialog(data.component).dialog
            }
            waitForRendering(root)
            for (const fill of data.fills) {
                const box = findChild(root, fill[0])
                box.forceFocus()
                tryVerify(() => box.focused)
                typeText(fill[1])
            }
            const from = findChild(root, data.from)
            from.forceFocus()
            tryVerify(() => from.focused)
            const before = PageSupport.requests(data.key)
            if (data.ctrl) {
                // Enter alone is a new line there.
                keyClick(Qt.Key_Return)
                compare(PageSupport.requests(data.key), before)
            }
            keyClick(Qt.Key_Return, data.ctrl ? Qt.ControlModifier : Qt.NoModifier)
            tryVerify(() => PageSupport.requests(data.key) === before + 1, 20000, "sent")
        }

        function test_commentForm_data() {
            return [
                { tag: "guest", signedIn: false, fills: ["Sara", "sara@example.com", "Great film."] },
                { tag: "signed in", signedIn: true, fills: ["Great film."] },
            ]
        }
        function test_commentForm(data) {
            if (data.signedIn)
                PageSupport.signIn()
            const form = createTemporaryObject(commentForm, scene)
            waitForRendering(form)
            walk(form, data.fills, "commentSend", false)
        }

        // The settings page: its choices, switches and buttons.
        function test_settings() {
            PageSupport.signIn()
            const view = createTemporaryObject(routePage, scene, { location: "/settings" })
            tryCompare(view, "status", Loader.Ready)
            const panel = findChild(view.item, "appearancePanel")
            tryVerify(() => panel !== null && panel.height > 0, 20000)
            waitForRendering(view.item)
            walk(findChild(view.item, "settingsScroll").contentItem, [], "clearCache", false)
        }

        function test_signIn_data() {
            return [
                { tag: "password", tab: "", fills: ["demo", "demo"], send: "authPasswordSubmit" },
                { tag: "sms", tab: "authTab0", fills: ["09120000000"], send: "authPhoneSubmit" },
                { tag: "quick", tab: "authTab2", fills: [], send: "" },
                { tag: "sign-up", tab: "authRegisterLink", fills: [], send: "" },
                { tag: "forgotten password", tab: "authForgot", fills: [], send: "" },
            ]
        }
        function test_signIn(data) {
            const view = createTemporaryObject(routePage, scene, { location: "/auth" })
            tryCompare(view, "status", Loader.Ready)
            const page = view.item
            const card = findChild(page, "authCard")
            tryVerify(() => findChild(page, "authField:username") !== null, 20000)
            if (data.tab !== "") {
                let button = null
                tryVerify(() => (button = findChild(page, data.tab)) !== null && button.visible, 20000)
                mouseClick(button)
                if (data.tab === "authTab0")
                    tryVerify(() => findChild(page, "authPhone") !== null && findChild(page, "authPhone").visible, 20000)
            }
            waitForRendering(card)
            walk(card, data.fills, data.send, false)
        }

        // A session in place with nobody signed in.
        function signedOutSession() {
            PageSupport.signIn()
            PageSupport.signOut(true)
        }
        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        // The SMS sign-in by keys: the number, Tab to its button, Enter; the
        // boxes then hold the focus, each digit moves the mark on a box and
        // Backspace back; Tab and Shift+Tab go between the boxes and the
        // sign-in button, and the fourth digit sends the code once. A wrong
        // code empties the boxes, which keep the focus for the next try.
        function test_smsCodeBoxes() {
            PageSupport.startSession(false)
            const view = createTemporaryObject(routePage, scene, { location: "/auth" })
            tryCompare(view, "status", Loader.Ready)
            const page = view.item
            let tab = null
            tryVerify(() => (tab = findChild(page, "authTab0")) !== null && tab.visible, 20000)
            mouseClick(tab)
            const phone = findChild(page, "authPhone")
            tryVerify(() => phone.visible && phone.focused, 20000)
            typeText("09121234567")
            keyClick(Qt.Key_Tab)
            verify(findChild(page, "authPhoneSubmit").activeFocus)
            const sent = PageSupport.requests("send-otp")
            keyClick(Qt.Key_Return)
            const code = findChild(page, "authCode")
            tryVerify(() => code.visible, 20000, "the code step shows")
            tryVerify(() => code.focused, 20000, "the boxes take the focus, not " + describe(scene.Window.activeFocusItem))
            compare(PageSupport.requests("send-otp"), sent + 1)
            compare(PageSupport.lastFields("send-otp").phone, "09121234567")

            compare(code.marked, 0)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            compare(page.auth.code, "12")
            compare(code.marked, 2)
            keyClick(Qt.Key_Backspace)
            compare(page.auth.code, "1")
            compare(code.marked, 1)

            const submit = findChild(page, "authCodeSubmit")
            keyClick(Qt.Key_Tab)
            verify(submit.activeFocus, "Tab goes from the boxes to the sign-in button")
            verify(findChild(submit, "focusRing").visible)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(code.focused, "Shift+Tab goes back to the boxes")
            compare(code.marked, 1)

            const verified = PageSupport.requests("verify-otp-login")
            typeText("234")
            tryVerify(() => PageSupport.requests("verify-otp-login") === verified + 1, 20000)
            compare(PageSupport.lastFields("verify-otp-login").code, "1234")
            tryCompare(page.auth, "code", "", 20000)
            verify(code.focused)
            compare(code.marked, 0)
            compare(PageSupport.requests("verify-otp-login"), verified + 1)
        }

        // A ticket's reply by keys: typed, then sent with the send button
        // reached by Tab and Enter, or with Ctrl+Enter in the box; the box
        // empties once the service took it. The focused button that starts
        // sending stays a stop without a complaint.
        function test_ticketReply() {
            failOnWarning(/activeFocusOnTab/)
            PageSupport.signIn()
            const view = createTemporaryObject(routePage, scene, { location: "/tickets/7" })
            tryCompare(view, "status", Loader.Ready)
            let box = null
            tryVerify(() => (box = findChild(view.item, "replyBox")) !== null && box.visible, 20000)
            const send = findChild(view.item, "sendReply")
            waitForRendering(view.item)
            box.forceFocus()
            tryVerify(() => box.focused, 20000)
            typeText("Thanks")
            keyClick(Qt.Key_Tab)
            verify(send.activeFocus, "Tab goes on to the send button")
            verify(findChild(send, "focusRing").visible)
            const replies = PageSupport.requests("user-ticket-replay")
            keyClick(Qt.Key_Return)
            tryVerify(() => PageSupport.requests("user-ticket-replay") === replies + 1, 20000)
            compare(PageSupport.lastFields("user-ticket-replay").content, "Thanks")
            tryCompare(box, "text", "", 20000)

            box.forceFocus()
            typeText("Again")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryVerify(() => PageSupport.requests("user-ticket-replay") === replies + 2, 20000)
            compare(PageSupport.lastFields("user-ticket-replay").content, "Again")
            tryCompare(box, "text", "", 20000)
            verify(box.focused, "the box keeps the focus for the next reply")
        }

        // Tab through a page taller than its window: every stop it reaches
        // inside the page's scroll view lies in view, the view moving down
        // with it and back up with Shift+Tab.
        function test_tabKeepsTheFocusInView_data() {
            return [
                { tag: "sign-in", location: "/auth", ready: "authField:username", signedIn: false },
                { tag: "public lists", location: "/lists", ready: "", signedIn: true },
            ]
        }
        function test_tabKeepsTheFocusInView(data) {
            if (data.signedIn)
                PageSupport.signIn()
            else
                signedOutSession()
            const view = createTemporaryObject(lowRoutePage, scene, { location: data.location })
            tryCompare(view, "status", Loader.Ready)
            if (data.ready !== "")
                tryVerify(() => findChild(view.item, data.ready) !== null, 20000)
            let scroll = null
            tryVerify(() => (scroll = KeyRules.pageScrollIn(view)) !== null
                      && scroll.contentHeight > scroll.height + 100, 20000)
            waitForRendering(view.item)
            const stops = stopsOf(scroll.contentItem, null)
            verify(stops.length > 3, stops.length + " stops")
            stops[0].forceActiveFocus(Qt.TabFocusReason)
            const inView = () => {
                const focused = scene.Window.activeFocusItem
                if (!within(focused, scroll.contentItem))
                    return true
                // Taller than the view with its margins: its top in view.
                const a = focused.mapToItem(scroll, 0, 0)
                const fits = focused.height <= scroll.height - 48
                return a.y >= -0.5 && (fits ? a.y + focused.height <= scroll.height + 0.5 : a.y < scroll.height / 2)
            }
            let lowest = 0
            for (let i = 1; i < stops.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(inView(), describe(scene.Window.activeFocusItem) + " lies outside the view")
                lowest = Math.max(lowest, scroll.contentY)
            }
            verify(lowest > 50, "the view did not move")
            for (let i = 1; i < stops.length; ++i) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                verify(inView(), describe(scene.Window.activeFocusItem) + " lies outside the view")
            }
        }

        // The page area of each page is one the shell's scroll keys move,
        // and one notch of the wheel moves it three lines.
        function test_pageAreaTakesKeysAndWheel_data() {
            return [
                { tag: "title", location: "/title/5", signedIn: true },
                { tag: "sign-in", location: "/auth", signedIn: false },
                { tag: "public lists", location: "/lists", signedIn: true },
            ]
        }
        function test_pageAreaTakesKeysAndWheel(data) {
            if (data.signedIn)
                PageSupport.signIn()
            else
                signedOutSession()
            const view = createTemporaryObject(lowRoutePage, scene, { location: data.location })
            tryCompare(view, "status", Loader.Ready)
            let scroll = null
            tryVerify(() => (scroll = KeyRules.pageScrollIn(view)) !== null
                      && scroll.contentHeight > scroll.height + 200, 20000, "no page scroll view")
            waitForRendering(view.item)
            // The page's top is its originY: a list view's header lies above 0.
            verify(KeyRules.scrollByKey(scroll, Qt.Key_PageDown, Qt.NoModifier))
            verify(scroll.contentY > scroll.originY + 100, "Page Down moved the page to " + scroll.contentY
                   + " from " + scroll.originY)
            verify(KeyRules.scrollByKey(scroll, Qt.Key_Home, Qt.NoModifier))
            compare(scroll.contentY, scroll.originY)
            const at = scroll.mapToItem(scene, scroll.width / 2, scroll.height / 2)
            mouseWheel(scene, at.x, at.y, 0, -120)
            compare(scroll.contentY, scroll.originY + 60)
            verify(!scroll.moving)
        }

        // The checkout by keys: the discount code typed and applied with
        // Enter or with its button; the focus stays in the dialog on the
        // control that takes the place of the one that went, the code can be
        // taken out again by keys, and Tab goes on to the payment.
        function test_checkoutDiscountCode_data() {
            return [
                { tag: "enter", byButton: false },
                { tag: "apply button", byButton: true },
            ]
        }
        function test_checkoutDiscountCode(data) {
            PageSupport.startSession()
            Dialogs.showAppDialog(scene, checkout, { plan: { id: "3", name: "طلایی", time: "1", price: "120000" } },
                                  true, scene.keep)
            const route = scene.route
            tryCompare(route, "opacity", 1, 20000)
            const dialog = route.contentItem
            const box = findChild(dialog, "checkoutCode")
            const apply = findChild(dialog, "checkoutApply")
            const remove = findChild(dialog, "checkoutRemoveCode")
            const pay = findChild(dialog, "checkoutPay")
            tryVerify(() => box.visible, 20000)
            waitForRendering(dialog)
            box.forceFocus()
            tryVerify(() => box.focused, 20000)
            typeText("OFF20")
            const applies = PageSupport.requests("use-discount-code")
            if (data.byButton) {
                keyClick(Qt.Key_Tab)
                verify(apply.activeFocus, "Tab goes from the code to its button")
                keyClick(Qt.Key_Space)
            } else {
                keyClick(Qt.Key_Return)
            }
            tryVerify(() => remove.visible, 20000)
            compare(PageSupport.requests("use-discount-code"), applies + 1)
            compare(PageSupport.lastFields("use-discount-code").code, "OFF20")
            tryVerify(() => remove.activeFocus, 20000, "the focus goes to the button that takes the code out")
            keyClick(Qt.Key_Tab)
            verify(pay.activeFocus, "Tab goes on to the payment")
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(remove.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => apply.visible, 20000)
            tryVerify(() => box.focused, 20000, "the focus goes back to the code")
            // Applied again, then paid, by keys alone.
            keyClick(Qt.Key_Return)
            tryVerify(() => remove.activeFocus, 20000)
            keyClick(Qt.Key_Tab)
            verify(pay.activeFocus)
            const purchases = PageSupport.requests("create-purchase")
            keyClick(Qt.Key_Return)
            tryVerify(() => PageSupport.requests("create-purchase") === purchases + 1, 20000)
            compare(PageSupport.lastFields("create-purchase").discount, "OFF20")
            compare(PageSupport.lastFields("create-purchase").subscriptions_id, "3")
        }
    }
}
