import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Account
import Velmora.Testing

// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// The lists of tickets and of requests by keyboard: Tab from the button
// above goes row by row through far more rows than the list has delegates, the
// page scrolling each into sight with its focus ring, and Shift+Tab walks
// them back.
Item {
    id: scene
    width: 1000
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: ticketsPage
        TicketsPage { anchors.fill: parent }
    }
    Component {
        id: requestsPage
        RequestsPage { anchors.fill: parent }
    }

    TestCase {
        name: "AccountListKeys"
        when: windowShown

        readonly property int rows: 300

        function cleanup() {
            PageSupport.fillAccountLists(0)
            PageSupport.signOut()
        }

        // The page's list view, named `name`.
        function listIn(page, name) {
            const list = findChild(page, name)
            return list instanceof ListView ? list : null
        }

        function test_tabWalksEveryRow_data() {
            return [
                { tag: "tickets", page: ticketsPage, before: "newTicketButton", rows: "ticketRows",
                  row: "ticketRow", id: "ticketId" },
                { tag: "requests", page: requestsPage, before: "newRequestButton", rows: "requestRows",
                  row: "requestCard", id: "requestId" },
            ]
        }
        function test_tabWalksEveryRow(data) {
            PageSupport.fillAccountLists(rows)
            PageSupport.signIn()
            const page = createTemporaryObject(data.page, scene)
            let list = null
            tryVerify(() => (list = listIn(page, data.rows)) !== null && list.count === rows, 30000)
            const scroll = KeyRules.pageScrollIn(page)
            verify(scroll !== null)

            // The row holding the focus (its number, counted from 1), or 0.
            const focusedRow = () => {
                for (let up = scene.Window.activeFocusItem; up; up = up.parent)
                    if (up.objectName === data.row)
                        return Number(up[data.id])
                return 0
            }
            const check = (number, what) => {
                // A row still being incubated takes the focus once it is created.
                tryVerify(() => focusedRow() === number, 30000, what + ": row " + focusedRow() + " holds the focus")
                const focused = scene.Window.activeFocusItem
                let row = focused
                while (row.objectName !== data.row)
                    row = row.parent
                // Where the page comes to rest for it.
                let top = 0
                tryVerify(() => (top = row.mapToItem(scroll, 0, 0).y) >= -0.5
                                && top + row.height <= scroll.height + 0.5,
                          30000, "row " + number + " lies at " + top + " outside the page's view")
                const ring = findChild(focused, "focusRing")
                verify(ring !== null && ring.control === focused && ring.visible, "no ring on row " + number)
            }

            const before = findChild(page, data.before)
            before.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 1; i <= rows; ++i) {
                keyClick(Qt.Key_Tab)
                check(i, "Tab after row " + (i - 1))
            }
            verify(scroll.contentY > scroll.contentHeight / 2, "the page did not scroll down")
            // The list has delegates for a few rows only.
            verify(list.contentItem.children.length < 60, list.contentItem.children.length)
            for (let i = rows - 1; i >= 1; --i) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                check(i, "Shift+Tab before row " + (i + 1))
            }
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(before.activeFocus, "Shift+Tab from the first row goes back above the list")
        }
    }
}
