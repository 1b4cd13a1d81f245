import QtQuick
import QtTest
import Velmora.Ui

// A list placed by its page, of rows of four heights: wherever the page is
// scrolled (by the wheel, by pages, by a jump), the row under a point of
// the window is the row at that place in the page, and it moves as far as
// the page did; Tab walks the rows one by one, each in sight, and the row
// holding the focus keeps it while the page is scrolled away.
Item {
    id: scene
    width: 800
    height: 600
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    readonly property int rowCount: 600
    readonly property int spacing: 10
    readonly property var heights: [40, 96, 150, 260]
    // The height of a row, grown by `grown` for the rows in `tall`.
    property var tall: ({})
    function heightOf(index) {
        return scene.heights[(index * 7 + (index >> 2)) % 4] + (scene.tall[index] || 0)
    }

    Component {
        id: pageComponent

        PageScroll {
            id: scroll
            anchors.fill: parent
            // The scene, which knows the rows' heights.
            property var host: null
            property alias list: rowList
            property alias area: listArea
            property alias placed: placed
            property alias before: before

            Btn {
                id: before
                objectName: "before"
                label: "بالا"
                action: function () {}
            }
            Item {
                id: listArea
                implicitHeight: placed.listHeight

                readonly property real topInPage: {
                    scroll.contentY
                    scroll.contentHeight
                    scroll.width
                    return listArea.mapToItem(scroll.contentItem, 0, 0).y
                }

                PlacedList {
                    id: placed
                    view: rowList
                    page: scroll
                    offset: Math.max(0, scroll.contentY - listArea.topInPage)
                }

                ListView {
                    id: rowList
                    width: listArea.width
                    height: Math.max(rowList.count > 0 ? 1 : 0, Math.min(placed.listHeight, scroll.height))
                    interactive: false
                    reuseItems: true
                    cacheBuffer: 600
                    readonly property var host: scroll.host
                    spacing: scroll.host.spacing
                    model: scroll.host.rowCount

                    ListTab {
                        view: rowList
                    }

                    delegate: Rectangle {
                        id: row
                        required property int index
                        readonly property var view: ListView.view
                        objectName: "row"
                        width: row.view.width
                        height: row.view.host.heightOf(row.index)
                        color: row.activeFocus ? "steelblue" : "lightgray"
                        activeFocusOnTab: true
                    }
                }
            }
            Item {
                implicitHeight: 300
            }
        }
    }

    TestCase {
        name: "PlacedList"
        when: windowShown

        // Where row `index` starts in the list by the rows' true heights.
        function trueTop(index) {
            let top = 0
            for (let i = 0; i < index; ++i)
                top += scene.heightOf(i) + scene.spacing
            return top
        }

        function makePage() {
            const page = createTemporaryObject(pageComponent, scene, { host: scene })
            tryVerify(() => page.list.count === scene.rowCount && !isPolishScheduled(page.placed), 30000)
            return page
        }

        // Waits until the list is placed for where the page stands.
        function settle(page) {
            tryVerify(() => !isPolishScheduled(page.placed) && !isPolishScheduled(page.list), 30000)
        }

        // The made row that covers the window's line `y` (or the spacing
        // under it), or null.
        function rowUnder(page, y) {
            const rows = page.list.contentItem.children
            for (let i = 0; i < rows.length; ++i) {
                const row = rows[i]
                if (row.objectName !== "row" || !row.visible)
                    continue
                const top = row.mapToItem(scene, 0, 0).y
                if (top <= y && y < top + row.height + scene.spacing)
                    return row
            }
            return null
        }

        // The row of the list at the window's line `y` by its true place.
        function expectedUnder(page, y) {
            const inList = y - page.area.mapToItem(scene, 0, 0).y
            let top = 0
            for (let i = 0; i < scene.rowCount; ++i) {
                const end = top + scene.heightOf(i) + scene.spacing
                if (inList < end)
                    return { index: i, top: top + page.area.mapToItem(scene, 0, 0).y }
                top = end
            }
            return null
        }

        function cleanup() {
            scene.tall = {}
        }

        function test_rowsWhereThePageHasThem_data() {
            return [
                { tag: "by the wheel", step: "wheel", steps: 340 },
                { tag: "by pages", step: "page", steps: 40 },
            ]
        }
        function test_rowsWhereThePageHasThem(data) {
            const page = makePage()
            const y = 300
            for (let i = 0; i < data.steps; ++i) {
                if (data.step === "wheel")
                    mouseWheel(page, 400, y, 0, -120)
                else
                    page.contentY = Math.min(page.contentY + page.height - 80, page.contentHeight - page.height)
                settle(page)
                // Every few steps and at the end, a look at the row there.
                if (i % 10 !== 9 && i !== data.steps - 1)
                    continue
                const expected = expectedUnder(page, y)
                const row = rowUnder(page, y)
                verify(row !== null, "no row under the line at " + page.contentY)
                compare(row.index, expected.index, "the row under the line at " + page.contentY)
                fuzzyCompare(row.mapToItem(scene, 0, 0).y, expected.top, 0.5, "the top of row " + row.index)
            }
            verify(page.contentY > 20000, "scrolled " + page.contentY)
        }

        function test_nothingMovesButThePage_data() {
            return [
                { tag: "down after a jump", fraction: 0.5, notches: -20, y: 300 },
                { tag: "up after a jump", fraction: 0.5, notches: 20, y: 300 },
                { tag: "up from the end", fraction: 1, notches: 30, y: 100 },
            ]
        }
        function test_nothingMovesButThePage(data) {
            // After a jump the rows above are estimated; those made as the
            // page moves on take their heights without moving what shows.
            const page = makePage()
            page.contentY = data.fraction * (page.contentHeight - page.height)
            settle(page)
            const y = data.y
            let row = rowUnder(page, y)
            verify(row !== null)
            for (let i = 0; i < Math.abs(data.notches); ++i) {
                const index = row.index
                const top = row.mapToItem(scene, 0, 0).y
                mouseWheel(page, 400, y, 0, data.notches < 0 ? -120 : 120)
                settle(page)
                // The row shown before is 60 px further, if still shown.
                const moved = top + (data.notches < 0 ? -60 : 60)
                row = rowUnder(page, moved + 1)
                verify(row !== null, "no row at " + moved)
                compare(row.index, index, "the row at " + top + " after a notch")
                fuzzyCompare(row.mapToItem(scene, 0, 0).y, moved, 0.5, "row " + index + " after a notch")
                row = rowUnder(page, y)
                verify(row !== null)
            }
        }

        function test_aRowAboveGrows() {
            // A row above the page's view takes another height: what shows stays.
            const page = makePage()
            for (let i = 0; i < 80; ++i) {
                mouseWheel(page, 400, 300, 0, -120)
                settle(page)
            }
            const index = rowUnder(page, 0.5).index - 1
            tryVerify(() => page.list.itemAtIndex(index) !== null, 30000, "no row made above the view")
            settle(page)
            const row = rowUnder(page, 300)
            const top = row.mapToItem(scene, 0, 0).y
            verify(page.list.itemAtIndex(index).mapToItem(scene, 0, 0).y + scene.heightOf(index) <= 0.5)
            const tall = {}
            tall[index] = 120
            scene.tall = tall
            settle(page)
            const after = rowUnder(page, 300)
            compare(after.index, row.index)
            fuzzyCompare(after.mapToItem(scene, 0, 0).y, top, 0.5)
            // And the page has the row's new height.
            fuzzyCompare(page.placed.rowHeight(index), scene.heightOf(index), 0.01)
        }

        function test_tabWalksEveryRow() {
            const page = makePage()
            const scroll = page
            const rows = 250
            const check = (number, what) => {
                const focused = scene.Window.activeFocusItem
                verify(focused !== null && focused.objectName === "row", what + ": the focus is on " + focused)
                compare(focused.index, number, what)
                let top = 0
                tryVerify(() => (top = focused.mapToItem(scroll, 0, 0).y) >= -0.5
                                && top + focused.height <= scroll.height + 0.5,
                          30000, "row " + number + " lies at " + top + " outside the page's view")
            }
            page.before.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < rows; ++i) {
                keyClick(Qt.Key_Tab)
                check(i, "Tab after row " + (i - 1))
            }
            for (let i = rows - 2; i >= 0; --i) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                check(i, "Shift+Tab before row " + (i + 1))
            }
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(page.before.activeFocus, "Shift+Tab from the first row goes back above the list, not to "
                   + scene.Window.activeFocusItem)
        }

        function test_focusedRowOutlivesItsSight() {
            const page = makePage()
            page.before.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Tab)
            const focused = scene.Window.activeFocusItem
            compare(focused.index, 2)
            // Far away by the wheel: the row keeps the focus out of sight…
            for (let i = 0; i < 100; ++i) {
                mouseWheel(page, 400, 300, 0, -120)
                settle(page)
            }
            verify(page.contentY > 5000)
            compare(scene.Window.activeFocusItem, focused)
            compare(focused.index, 2)
            // …and Tab goes on from it, the page coming back to the next row.
            keyClick(Qt.Key_Tab)
            const next = scene.Window.activeFocusItem
            compare(next.objectName, "row")
            compare(next.index, 3)
            tryVerify(() => next.mapToItem(page, 0, 0).y >= -0.5
                            && next.mapToItem(page, 0, 0).y + next.height <= page.height + 0.5, 30000)
        }
    }
}
