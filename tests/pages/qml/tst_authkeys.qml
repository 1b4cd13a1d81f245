import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages

// The sign-in page by keyboard alone.
Item {
    id: scene
    width: 1000
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: routePage
        RoutePage { anchors.fill: parent }
    }

    TestCase {
        name: "AuthKeys"
        when: windowShown

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        // "demo", Tab, "demo" fills the user name and the password; Tab then
        // reaches the sign-in button, and Shift+Tab goes back in order.
        function test_tabFillsTheFieldsInOrder() {
            const view = createTemporaryObject(routePage, scene, { location: "/auth" })
            tryCompare(view, "status", Loader.Ready)
            const page = view.item
            const name = findChild(page, "authField:username")
            tryVerify(() => name.focused)
            typeText("demo")
            keyClick(Qt.Key_Tab)
            verify(!name.focused)
            typeText("demo")
            compare(page.auth.field("username"), "demo")
            compare(page.auth.field("password"), "demo")
            keyClick(Qt.Key_Tab)
            verify(findChild(page, "authPasswordSubmit").activeFocus)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(name.focused)
        }
    }
}
