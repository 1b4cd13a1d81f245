import QtQuick
import QtQuick.Window
import QtTest
import Velmora.Ui
import Velmora.Testing

// TestSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

Item {
    id: scene
    width: 1000
    height: 600
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property int loadMores: 0
    function countLoadMore() { loadMores += 1 }

    Component {
        id: shelf
        Shelf {
            width: 1000
            title: "تازه‌ها"
            itemWidth: 164
            rowHeight: 316
            delegate: Rectangle {
                required property int index
                width: 164
                height: 300
                color: "gray"
            }
        }
    }

    // A page of a shelf of focusable posters and a button far below.
    Component {
        id: stopsPage
        PageScroll {
            width: 1000
            height: 600
            Shelf {
                objectName: "stopsShelf"
                title: "قفسه"
                model: 40
                delegate: Rectangle {
                    required property int index
                    objectName: "poster" + index
                    width: 164
                    height: 300
                    activeFocusOnTab: true
                }
            }
            Item { height: 2000 }
            Rectangle { objectName: "farStop"; width: 40; height: 40; activeFocusOnTab: true }
        }
    }

    // A stop, a shelf of 40 posters of two stops each (the poster and a
    // button on it), and a stop below.
    Component {
        id: longShelfPage
        PageScroll {
            width: 1000
            height: 600
            Rectangle { objectName: "beforeShelf"; width: 40; height: 40; activeFocusOnTab: true }
            Shelf {
                objectName: "longShelf"
                title: "قفسه"
                model: 40
                delegate: Rectangle {
                    required property int index
                    objectName: "poster" + index
                    width: 164
                    height: 300
                    activeFocusOnTab: true
                    Rectangle {
                        objectName: "button" + index
                        width: 30
                        height: 30
                        activeFocusOnTab: true
                    }
                }
            }
            Rectangle { objectName: "afterShelf"; width: 40; height: 40; activeFocusOnTab: true }
        }
    }

    // An area that keeps Tab to itself, a shelf last in it, a stop after it.
    Component {
        id: shelfLastInArea
        Item {
            width: 1000
            height: 600
            Item {
                objectName: "area"
                readonly property bool tabArea: true
                width: 1000
                height: 560
                Rectangle { objectName: "areaFirst"; width: 40; height: 20; activeFocusOnTab: true }
                Shelf {
                    objectName: "areaShelf"
                    y: 20
                    width: 1000
                    title: "قفسه"
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        objectName: "poster" + index
                        width: 164
                        height: 300
                        activeFocusOnTab: true
                    }
                }
            }
            Rectangle { objectName: "outside"; y: 570; width: 40; height: 20; activeFocusOnTab: true }
        }
    }

    Component {
        id: tabStart
        Rectangle { width: 20; height: 20; activeFocusOnTab: true }
    }

    Component {
        id: gridPage
        PostGridView {
            width: 1000
            height: 600
            onLoadMore: if (list) list.requestNext()
            head: PageHead { title: "فیلم‌ها" }
        }
    }

    // A grid with a stop in its head, above the posters.
    Component {
        id: tabGridPage
        PostGridView {
            width: 1000
            height: 600
            onLoadMore: if (list) list.requestNext()
            head: Rectangle { objectName: "beforeGrid"; height: 40; activeFocusOnTab: true }
        }
    }

    Component {
        id: shelfPage
        PostGridView {
            width: 1000
            height: 600
            head: StretchColumn {
                Shelf {
                    objectName: "innerShelf"
                    title: "قفسه"
                    model: 40
                    delegate: Rectangle {
                        required property int index
                        width: 164
                        height: 300
                    }
                }
                Item { height: 3000 }
            }
        }
    }

    // A page whose only stops are in the rows of a long list (its header
    // holds no control): two stops a row. With `area` the page keeps Tab to
    // itself and the window has a stop outside it.
    Component {
        id: rowsOnlyPage
        Item {
            id: rowsOnly
            property bool area: false
            readonly property alias view: rowsView
            width: 1000
            height: 600
            Rectangle {
                objectName: "outsidePage"
                visible: rowsOnly.area
                width: 40
                height: 20
                activeFocusOnTab: true
            }
            FocusScope {
                readonly property bool tabArea: rowsOnly.area
                y: 40
                width: 1000
                height: 560
                ListView {
                    id: rowsView
                    anchors.fill: parent
                    model: 300
                    reuseItems: true
                    WheelStep { target: rowsView }
                    ListTab { view: rowsView }
                    FocusReveal { target: rowsView }
                    header: Rectangle { width: 1000; height: 200; color: "gray" }
                    footer: Rectangle { width: 1000; height: 80; color: "gray" }
                    delegate: Item {
                        required property int index
                        width: 1000
                        height: 120
                        Rectangle {
                            objectName: "first" + parent.index
                            width: 40
                            height: 40
                            activeFocusOnTab: true
                        }
                        Rectangle {
                            objectName: "last" + parent.index
                            y: 60
                            width: 40
                            height: 40
                            activeFocusOnTab: true
                        }
                    }
                }
            }
        }
    }

    TestCase {
        name: "Shelves"
        when: windowShown

        property var router: null

        function initTestCase() { router = RouterContext.start() }
        function cleanupTestCase() { RouterContext.stop() }
        function init() { scene.loadMores = 0 }

        function test_shelfThatFitsHasNoArrows() {
            const s = createTemporaryObject(shelf, scene, { model: 3 })
            waitForRendering(s)
            compare(s.canBack, false)
            compare(s.canForward, false)
            mouseMove(s.view, 500, 150)
            compare(s.hovered, true)
            compare(findChild(s, "backArrow").visible, false)
            compare(findChild(s, "forwardArrow").visible, false)
            compare(findChild(s, "moreLink").visible, false)
            // Right to left: the first item at the right end.
            verify(s.view.itemAtIndex(0).mapToItem(s, 0, 0).x > 500)
        }

        function test_shelfPagesForwardAndBack() {
            const s = createTemporaryObject(shelf, scene, { model: 30, moreRoute: "/movies" })
            waitForRendering(s)
            compare(s.offset, 0)
            compare(s.canBack, false)
            compare(s.canForward, true)

            // The arrows show only while the pointer is over the row of items.
            const forward = findChild(s, "forwardArrow")
            mouseMove(s, 500, 20)
            compare(s.hovered, false)
            compare(forward.shown, false)
            mouseMove(s.view, 500, 150)
            tryCompare(forward, "opacity", 1)
            compare(forward.y, ShelfRules.arrowTop(164))
            // The forward arrow stands at the end edge: the left.
            verify(forward.mapToItem(s, 0, 0).x < 100)

            mouseClick(forward)
            tryVerify(() => Math.abs(s.offset - 850) < 0.01)
            compare(s.canBack, true)

            // Page by page to the end, the last step shorter.
            for (let i = 2; i <= 6; ++i) {
                s.page(1)
                const expected = Math.min(850 * i, s.maxOffset)
                tryVerify(() => Math.abs(s.offset - expected) < 0.01, 10000, "page " + i)
            }
            tryVerify(() => Math.abs(s.offset - s.maxOffset) < 0.01)
            compare(s.canForward, false)
            compare(s.canBack, true)
            tryCompare(forward, "opacity", 0)

            const back = findChild(s, "backArrow")
            verify(back.visible)
            verify(back.mapToItem(s, 0, 0).x > 900)
            s.page(-1)
            tryVerify(() => Math.abs(s.offset - (s.maxOffset - 850)) < 0.01)

            const more = findChild(s, "moreLink")
            verify(more.visible)
            mouseClick(more)
            compare(router.currentLocation, "/movies")
            router.pop()
        }

        // The arrows by keyboard alone, the pointer away from the row: each
        // is a Tab stop while it can page, in reading order (the more link,
        // the back arrow at the start edge, the forward arrow), shows while it
        // holds the focus, pages with Enter or Space, and hands the focus to
        // the other arrow when its own way ends.
        function test_shelfArrowsByKeyboard() {
            const s = createTemporaryObject(shelf, scene, { model: 30, moreRoute: "/movies" })
            const start = createTemporaryObject(tabStart, scene, { y: 560 })
            waitForRendering(s)
            mouseMove(start, 5, 5)
            compare(s.hovered, false)
            const back = findChild(s, "backArrow")
            const forward = findChild(s, "forwardArrow")
            start.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(findChild(s, "moreLink").activeFocus)
            keyClick(Qt.Key_Tab)
            verify(forward.activeFocus, "the forward arrow is the next stop")
            tryCompare(forward, "opacity", 1)
            verify(findChild(forward, "focusRing").visible)

            keyClick(Qt.Key_Return)
            tryVerify(() => Math.abs(s.offset - 850) < 0.01)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(back.activeFocus, "Shift+Tab reaches the back arrow")
            tryCompare(back, "opacity", 1)
            tryCompare(forward, "opacity", 0)
            keyClick(Qt.Key_Space)
            tryVerify(() => Math.abs(s.offset) < 0.01)
            compare(s.canBack, false)
            verify(forward.activeFocus, "the focus moves on to the forward arrow")
            tryCompare(back, "opacity", 0)

            for (let i = 1; s.canForward; ++i) {
                verify(i < 10, "the shelf ends")
                keyClick(Qt.Key_Enter)
                tryVerify(() => Math.abs(s.offset - Math.min(850 * i, s.maxOffset)) < 0.01, 20000, "page " + i)
            }
            verify(back.activeFocus, "at the end the focus is on the back arrow")
            tryCompare(back, "opacity", 1)
            tryCompare(forward, "visible", false)
        }

        // What Tab reaches comes into view: poster after poster the shelf
        // moves sideways with the focus, and a button below the window brings
        // the page down to it.
        function test_focusComesIntoView() {
            const page = createTemporaryObject(stopsPage, scene)
            waitForRendering(page)
            const shelfView = findChild(page, "stopsShelf").view
            const inView = (item, view) => {
                const a = item.mapToItem(view, 0, 0)
                return a.x >= -0.5 && a.x + item.width <= view.width + 0.5
                    && a.y >= -0.5 && a.y + item.height <= view.height + 0.5
            }
            findChild(page, "poster0").forceActiveFocus(Qt.TabFocusReason)
            for (let i = 1; i <= 9; ++i) {
                waitForItemPolished(shelfView)
                keyClick(Qt.Key_Tab)
                const focused = scene.Window.activeFocusItem
                compare(focused.objectName, "poster" + i)
                verify(inView(focused, shelfView), "poster " + i + " lies outside the shelf")
            }
            verify(Math.abs(findChild(page, "stopsShelf").offset) > 400, "the shelf did not move")
            compare(page.contentY, 0)
            const far = findChild(page, "farStop")
            far.forceActiveFocus(Qt.TabFocusReason)
            verify(inView(far, page), "the button below lies outside the page")
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(inView(scene.Window.activeFocusItem, page), "Shift+Tab went out of view")
        }

        // Tab goes poster by poster through a shelf far longer than the
        // delegates its list keeps, each stop of a poster in turn and in view,
        // then on to the shelf's arrows that can page and out; Shift+Tab
        // walks it back.
        // After a scroll, Tab from before the shelf starts at its first poster.
        function test_tabWalksTheWholeShelf() {
            const page = createTemporaryObject(longShelfPage, scene)
            waitForRendering(page)
            const s = findChild(page, "longShelf")
            const inShelf = item => {
                const a = item.mapToItem(s.view, 0, 0)
                return a.x >= -0.5 && a.x + item.width <= s.view.width + 0.5
            }
            const walk = ["beforeShelf"]
            for (let i = 0; i < 40; ++i)
                walk.push("poster" + i, "button" + i)

            findChild(page, "beforeShelf").forceActiveFocus(Qt.TabFocusReason)
            for (let i = 1; i < walk.length; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = scene.Window.activeFocusItem
                compare(focused.objectName, walk[i], "Tab after " + walk[i - 1])
                verify(inShelf(focused), walk[i] + " lies outside the shelf")
            }
            compare(s.canBack, true)
            // Then the arrows (the forward one while the last poster's start
            // is in view but not its end), and out.
            for (let i = 0; i < 3 && walk[walk.length - 1] !== "afterShelf"; ++i) {
                keyClick(Qt.Key_Tab)
                walk.push(scene.Window.activeFocusItem.objectName)
            }
            compare(walk[81], "backArrow")
            compare(walk[walk.length - 1], "afterShelf")
            verify(walk.length <= 84, walk.slice(81).join(", "))
            for (let i = walk.length - 2; i >= 0; --i) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                const focused = scene.Window.activeFocusItem
                compare(focused.objectName, walk[i], "Shift+Tab before " + walk[i + 1])
                if (i >= 1 && i <= 80)
                    verify(inShelf(focused), walk[i] + " lies outside the shelf")
            }
            verify(s.offset < 32, "the shelf is not back at its start: " + s.offset)

            // Scrolled to its end by the pointer, the shelf is entered at its start.
            s.view.positionViewAtEnd()
            waitForItemPolished(s.view)
            findChild(page, "beforeShelf").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(scene.Window.activeFocusItem.objectName, "poster0")
            verify(inShelf(scene.Window.activeFocusItem))
        }

        // Past the last poster of a shelf that ends an area keeping Tab to
        // itself, Tab goes round to the area's first stop, not out of it.
        function test_tabPastTheShelfStaysInItsArea() {
            const scene2 = createTemporaryObject(shelfLastInArea, scene)
            waitForRendering(scene2)
            findChild(scene2, "poster2").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(scene.Window.activeFocusItem.objectName, "areaFirst")
            findChild(scene2, "poster0").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(scene.Window.activeFocusItem.objectName, "areaFirst")
        }

        function test_gridMeasuresAndLoadsUntilTheWindowIsFull() {
            const list = TestSupport.posts(6, 200)
            const page = createTemporaryObject(gridPage, scene, { list: list })
            list.requestMore()
            const view = page.view
            compare(page.model.width, 1000 - 64)
            compare(page.columns, 5)
            fuzzyCompare(page.tileWidth, (936 - 64) / 5, 0.01)
            // One page is one row; more pages come without a scroll until
            // 700 px of content lie below the window.
            // (The first row alone can pass for it while the grid is still
            // measuring, so the wait is for a later page too.)
            tryVerify(() => list.count > 6 && !list.loading && view.contentHeight - view.height >= 700, 30000)
            const settled = list.count
            wait(100)
            compare(list.count, settled)

            // Near the end, the next page is asked for.
            verify(KeyRules.scrollByKey(view, Qt.Key_End, Qt.NoModifier))
            tryVerify(() => list.count > settled, 30000)
        }

        // The rows the list view shows (not those it keeps for reuse).
        function shownRows(view) {
            const out = []
            const items = view.contentItem.children
            for (let i = 0; i < items.length; ++i)
                if (items[i].cells !== undefined && items[i].visible)
                    out.push(items[i])
            return out
        }

        function test_gridBuildsOnlyRowsInViewAndRecyclesThem() {
            const list = TestSupport.posts(100, 1000)
            const page = createTemporaryObject(gridPage, scene, { list: list })
            list.requestMore()
            tryVerify(() => list.count >= 100, 30000)
            const view = page.view
            waitForRendering(view)
            // Rows of 5; the window shows about two, with the list's 600 px
            // of rows made above and below it.
            const made = []
            const most = Math.ceil((600 + 2 * 600) / page.rowStride) + 2
            const note = () => {
                for (const row of shownRows(view))
                    if (made.indexOf(row) < 0)
                        made.push(row)
            }
            note()
            verify(made.length <= most, made.length + " rows made")

            // Scrolled down step by step, the rows made come back with later
            // posts; none is made anew once the window and the rows around
            // it are full.
            const seen = []
            for (let y = 100; y <= 6000; y += 100) {
                view.contentY = y
                waitForRendering(view)
                note()
                for (const row of shownRows(view))
                    if (seen.indexOf(row.index) < 0)
                        seen.push(row.index)
            }
            verify(made.length <= most, made.length + " rows made, at most " + most)
            verify(seen.length > 2 * made.length, seen.length + " rows shown by " + made.length)

            // A visible row shows the posts of its place.
            const at = Math.floor((view.contentY + view.height / 2) / page.rowStride)
            const row = view.itemAtIndex(at)
            verify(row !== null)
            const cell = row.children[0].children[0]
            fuzzyCompare(cell.width, page.tileWidth, 0.01)
            compare(cell.post.postId, at * 5 + 1)
            fuzzyCompare(row.y, at * page.rowStride, 0.01)
        }

        function test_gridStates() {
            // Before its first page a list shows 18 placeholders.
            const waiting = TestSupport.posts(6, 10)
            let page = createTemporaryObject(gridPage, scene, { list: waiting })
            compare(page.model.mode, PostGridModel.Cells)
            compare(page.model.cellCount, 18)
            compare(findChild(page.view.footerItem, "gridPlaceholders").children.length - 1, 18)

            // An empty last page: the empty state.
            const nothing = TestSupport.posts(6, 0)
            page = createTemporaryObject(gridPage, scene, { list: nothing })
            nothing.requestMore()
            tryCompare(page.model, "mode", PostGridModel.Empty)
            verify(findChild(page, "gridEmpty").visible)
            compare(findChild(page, "gridEmpty").height, 360)

            // A failed first page: the error state, whose retry starts anew.
            const failing = TestSupport.posts(6, 10, 1)
            page = createTemporaryObject(gridPage, scene, { list: failing })
            failing.requestMore()
            tryCompare(page.model, "mode", PostGridModel.Failed)
            const error = findChild(page, "gridError")
            verify(error.visible)
            waitForRendering(page)
            mouseClick(findChild(error, "retryButton"))
            compare(failing.generation, 1)
            compare(page.model.cellCount, 18)
            tryVerify(() => failing.count >= 6)
        }

        function test_laterPageFailureKeepsItems() {
            const list = TestSupport.posts(10, 100, 2)
            const page = createTemporaryObject(gridPage, scene, { list: list })
            list.requestMore()
            tryVerify(() => list.hasError, 30000)
            compare(list.count, 10)
            const retry = findChild(page.view.footerItem, "pageRetry")
            verify(retry.visible)
            const view = page.view
            verify(KeyRules.scrollByKey(view, Qt.Key_End, Qt.NoModifier))
            tryVerify(() => inSight(view, retry), 5000, "the retry button out of sight")
            waitForRendering(page)
            mouseClick(retry)
            tryVerify(() => list.count >= 20, 30000)
            verify(!retry.visible)
        }

        function test_horizontalShelfDoesNotLoadMore() {
            const page = createTemporaryObject(shelfPage, scene)
            page.loadMore.connect(scene.countLoadMore)
            waitForRendering(page)
            wait(50)
            compare(scene.loadMores, 0)
            const inner = findChild(page, "innerShelf")
            inner.page(1)
            tryVerify(() => inner.offset > 700)
            wait(50)
            compare(scene.loadMores, 0)
            const view = page.view
            view.contentY = view.originY + view.contentHeight - view.height - 100
            tryVerify(() => scene.loadMores > 0)
        }

        // Whether `item` lies inside the list view's window.
        function inSight(view, item) {
            const a = item.mapToItem(view, 0, 0)
            return a.y >= -0.5 && a.y + item.height <= view.height + 0.5
        }

        // Tab goes poster by poster through every row of a grid far longer
        // than the rows the list view makes, each poster in sight, and the
        // pages come as Tab nears the end; Shift+Tab walks back to the head.
        function test_tabWalksEveryRowOfALongGrid() {
            const list = TestSupport.posts(100, 300)
            const page = createTemporaryObject(tabGridPage, scene, { list: list })
            list.requestMore()
            tryVerify(() => list.count >= 100 && !list.loading, 30000)
            const view = page.view
            const before = findChild(page, "beforeGrid")
            before.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 1; i <= 300; ++i) {
                // The next page, asked for near the end, is in before Tab
                // goes on.
                tryVerify(() => !list.loading, 30000)
                keyClick(Qt.Key_Tab)
                const focused = scene.Window.activeFocusItem
                verify(focused && focused.postId === i, "Tab to post " + i + " reached "
                       + (focused ? focused.objectName + " " + focused.postId : "nothing"))
                tryVerify(() => inSight(view, focused), 5000, "post " + i + " out of sight")
            }
            compare(list.count, 300)
            compare(view.currentIndex, 59)
            for (let i = 299; i >= 1; --i) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                const focused = scene.Window.activeFocusItem
                verify(focused && focused.postId === i, "Shift+Tab to post " + i + " reached "
                       + (focused ? focused.objectName + " " + focused.postId : "nothing"))
                tryVerify(() => inSight(view, focused), 5000, "post " + i + " out of sight")
            }
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(scene.Window.activeFocusItem, before)
            tryVerify(() => inSight(view, before), 5000, "the head out of sight")
        }

        function test_tabWrapsRoundRowsThatAreThePagesOnlyStops_data() {
            return [
                { tag: "in the window", area: false },
                { tag: "in an area that keeps Tab", area: true },
            ]
        }

        // Past the last row Tab goes to the page's first stop, the first
        // row's, the list at its top; Shift+Tab from there to the last
        // row's last stop, the list at its end: never to whichever delegate
        // the view happens to have made first.
        function test_tabWrapsRoundRowsThatAreThePagesOnlyStops(data) {
            const page = createTemporaryObject(rowsOnlyPage, scene, { area: data.area })
            const view = page.view
            waitForRendering(view)
            const named = (name) => {
                const focused = scene.Window.activeFocusItem
                return focused !== null && focused.objectName === name
            }
            const focusedName = () => scene.Window.activeFocusItem ? scene.Window.activeFocusItem.objectName : "nothing"
            for (let round = 0; round < 2; ++round) {
                verify(KeyRules.scrollByKey(view, Qt.Key_End, Qt.NoModifier))
                tryVerify(() => view.itemAtIndex(299) !== null && inSight(view, view.itemAtIndex(299)), 5000)
                // As Tab along the rows leaves it: the focus's row current,
                // the first rows' delegates gone or pooled.
                view.currentIndex = 299
                findChild(view.itemAtIndex(299), "last299").forceActiveFocus(Qt.TabFocusReason)
                verify(view.itemAtIndex(0) === null)
                keyClick(Qt.Key_Tab)
                verify(named("first0"), "Tab past the last row reached " + focusedName())
                compare(view.currentIndex, 0)
                tryVerify(() => inSight(view, scene.Window.activeFocusItem), 5000, "the first row out of sight")
                tryVerify(() => Math.abs(view.contentY - view.originY) < 1, 5000, "the list not at its top")
                fuzzyCompare(view.headerItem.mapToItem(view, 0, 0).y, 0, 1)

                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                verify(named("last299"), "Shift+Tab before the first row reached " + focusedName())
                compare(view.currentIndex, 299)
                tryVerify(() => inSight(view, scene.Window.activeFocusItem), 5000, "the last row out of sight")
                tryVerify(() => Math.abs(view.contentY - (view.originY + view.contentHeight - view.height)) < 1,
                          5000, "the list not at its end")
                // And on along the rows as before.
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                verify(named("first299"), "Shift+Tab inside the last row reached " + focusedName())
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                verify(named("last298"), "Shift+Tab to the row before reached " + focusedName())
            }
        }

        // End brings the last row into sight, nothing blank below it but the
        // footer; Home, the head.
        function test_endAndHomeReachTheEnds() {
            const list = TestSupport.posts(300, 300)
            const page = createTemporaryObject(gridPage, scene, { list: list })
            list.requestMore()
            tryVerify(() => list.count === 300 && !list.loading, 30000)
            const view = page.view
            waitForRendering(view)
            verify(KeyRules.scrollByKey(view, Qt.Key_End, Qt.NoModifier))
            tryVerify(() => view.itemAtIndex(59) !== null && inSight(view, view.itemAtIndex(59)), 5000,
                      "the last row out of sight")
            const last = view.itemAtIndex(59)
            fuzzyCompare(view.contentY, view.originY + view.contentHeight - view.height, 1)
            fuzzyCompare(last.mapToItem(view, 0, 0).y + last.height + view.footerItem.height, view.height, 1)
            verify(KeyRules.scrollByKey(view, Qt.Key_Home, Qt.NoModifier))
            fuzzyCompare(view.contentY, view.originY, 1)
            fuzzyCompare(view.headerItem.mapToItem(view, 0, 0).y, 0, 1)
        }
    }
}
