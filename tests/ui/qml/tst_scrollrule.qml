// Qt 6.4: not "pragma ComponentBehavior: Bound": a list view's header
// would not be created in such a file.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import QtTest
import Velmora.Ui

// One list view as a whole page, as the long pages are: a header above its
// delegates (above the view's origin), delegates whose content is incubated
// over the next frames and grows once created, a footer. Its top is its
// originY and its end originY + contentHeight - height for the wheel, the
// keys, the scroll bar and Tab alike, and it opens at its top whatever its
// rows do.
Item {
    id: scene
    width: 1000
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: longList
        ListView {
            id: list
            anchors.fill: parent
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            cacheBuffer: 600
            reuseItems: true
            spacing: 10
            T.ScrollBar.vertical: AppScrollBar {
                objectName: "bar"
            }
            readonly property bool pageScroll: true
            // What the header adds once it is created (a panel opened, a filter
            // shown once the rows arrive).
            property real headGrowth: 0
            // The stops of the tall rows (see tallContent); more than one
            // stand `stopGap` apart, which makes rows taller than the view.
            property int stopsPerRow: 1
            property real stopGap: 0
            function stopsOf(index) { return list.stopsPerRow > 1 && index % 3 === 2 ? list.stopsPerRow : 1 }

            WheelStep {
                target: list
            }
            ListTab {
                view: list
            }
            FocusReveal {
                target: list
            }

            header: Item {
                width: list.width
                height: headColumn.implicitHeight + 24
                Column {
                    id: headColumn
                    y: 24
                    x: 32
                    width: list.width - 64
                    spacing: 8
                    Rectangle {
                        objectName: "headStop"
                        width: 200
                        height: 40
                        activeFocusOnTab: true
                    }
                    Item {
                        width: 1
                        height: 260 + list.headGrowth
                    }
                }
                // Grows once created, as a header does when what it shows arrives.
                Timer {
                    interval: 0
                    running: true
                    onTriggered: list.headGrowth = 200
                }
            }

            delegate: Item {
                id: row
                required property int index
                width: list.width
                // A placeholder's height until its content is incubated, then
                // the content's, which grows once more after it is created; and
                // what it gains later (`later`: a part of it created last).
                property real later: 0
                ListView.onReused: row.later = 0
                implicitHeight: (incubator.item ? (incubator.item as Item).height : 40) + row.later
                height: implicitHeight

                Loader {
                    id: incubator
                    x: 32
                    width: parent.width - 64
                    asynchronous: true
                    sourceComponent: list.stopsPerRow > 1 ? tallContent : oneStop
                }

                Component {
                    id: oneStop
                    Rectangle {
                        id: content
                        objectName: "rowStop"
                        readonly property int rowIndex: row.index
                        readonly property int stopIndex: 0
                        property real grown: 0
                        width: parent ? parent.width : 0
                        height: 48 + (row.index % 7) * 36 + grown
                        color: activeFocus ? "steelblue" : "lightgray"
                        activeFocusOnTab: true
                        Timer {
                            interval: 0
                            running: true
                            onTriggered: content.grown = 24 + (row.index % 3) * 40
                        }
                    }
                }
                // Every third row taller than the view, its stops stopGap
                // apart and the first and the last some way in from its
                // ends; the others short, one stop each.
                Component {
                    id: tallContent
                    Item {
                        id: tall
                        readonly property int stops: list.stopsOf(row.index)
                        readonly property real pad: tall.stops > 1 ? 60 : 8
                        property real grown: 0
                        width: parent ? parent.width : 0
                        height: 2 * tall.pad + tall.stops * 48 + (tall.stops - 1) * list.stopGap + tall.grown
                        Repeater {
                            model: tall.stops
                            Rectangle {
                                id: stop
                                required property int index
                                objectName: "rowStop"
                                readonly property int rowIndex: row.index
                                readonly property int stopIndex: stop.index
                                y: tall.pad + stop.index * (48 + list.stopGap)
                                width: tall.width
                                height: 48
                                color: activeFocus ? "steelblue" : "lightgray"
                                activeFocusOnTab: true
                            }
                        }
                        Timer {
                            interval: 0
                            running: true
                            onTriggered: tall.grown = 24 + (row.index % 3) * 40
                        }
                    }
                }
            }

            footer: Item {
                objectName: "foot"
                width: list.width
                height: 48
            }
        }
    }

    // A header far taller than the view and its cache buffer (as a title's
    // hero, links and shelves above its comments), a stop at its top and one
    // a little below; tall rows first and short ones after, so that far
    // down the view's estimate of the rows above is far from their heights.
    Component {
        id: tallHeadList
        ListView {
            id: tallList
            anchors.fill: parent
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            cacheBuffer: 600
            reuseItems: true
            spacing: 10
            model: 300
            readonly property bool pageScroll: true

            WheelStep {
                target: tallList
            }
            ListTab {
                view: tallList
            }
            FocusReveal {
                target: tallList
            }

            header: Item {
                width: tallList.width
                height: 2400
                Rectangle {
                    objectName: "headFirst"
                    x: 32
                    y: 24
                    width: 200
                    height: 40
                    activeFocusOnTab: true
                }
                Rectangle {
                    objectName: "headSecond"
                    x: 32
                    y: 300
                    width: 200
                    height: 40
                    activeFocusOnTab: true
                }
            }
            delegate: Rectangle {
                id: tallRow
                required property int index
                objectName: "tallRow"
                width: tallList.width
                height: tallRow.index < 40 ? 420 : 48
                color: activeFocus ? "steelblue" : "lightgray"
                activeFocusOnTab: true
            }
        }
    }


    // Threads as a title's comments: a header far taller than the view;
    // rows of one, four or twenty lines, some covered at first and opened
    // once made (a spoiler), with up to three replies each, every comment's
    // three actions (stops) made over the next frames and growing once
    // laid out.
    Component {
        id: threadList
        ListView {
            id: threads
            anchors.fill: parent
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            cacheBuffer: 600
            reuseItems: true
            spacing: 14
            model: 104
            readonly property bool pageScroll: true
            function linesOf(index) { return [1, 4, 20][index % 3] }
            function repliesOf(index) { return index % 4 }

            WheelStep {
                target: threads
            }
            ListTab {
                view: threads
            }
            FocusReveal {
                target: threads
            }

            header: Item {
                width: threads.width
                height: 2500
                Rectangle {
                    objectName: "headStop"
                    x: 32
                    y: 24
                    width: 200
                    height: 40
                    activeFocusOnTab: true
                }
                Rectangle {
                    objectName: "headLast"
                    x: 32
                    y: 2420
                    width: 200
                    height: 40
                    activeFocusOnTab: true
                }
            }

            // One comment's actions; `first` numbers its stops in the row.
            Component {
                id: actions
                Flow {
                    id: flow
                    property int rowIndex: -1
                    property int first: 0
                    property real grown: 0
                    width: parent ? parent.width : 0
                    spacing: 8
                    Repeater {
                        model: 3
                        Rectangle {
                            id: action
                            required property int index
                            objectName: "threadStop"
                            readonly property int rowIndex: flow.rowIndex
                            readonly property int stopIndex: flow.first + action.index
                            width: 90
                            height: 28 + (action.index === 2 ? flow.grown : 0)
                            color: activeFocus ? "steelblue" : "lightgray"
                            activeFocusOnTab: true
                        }
                    }
                    Timer {
                        interval: 0
                        running: true
                        onTriggered: flow.grown = 12
                    }
                }
            }

            delegate: Rectangle {
                id: thread
                required property int index
                objectName: "thread"
                width: threads.width
                height: column.height + 32
                // Covered until made, then opened (a spoiler revealed).
                property bool covered: thread.index % 5 === 1
                ListView.onReused: thread.covered = thread.index % 5 === 1
                color: "whitesmoke"

                Timer {
                    interval: 0
                    running: thread.covered
                    onTriggered: thread.covered = false
                }

                Column {
                    id: column
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6
                    Rectangle {
                        width: parent.width
                        height: thread.covered ? 60 : 20 * threads.linesOf(thread.index)
                        color: "gainsboro"
                    }
                    Loader {
                        width: parent.width
                        height: Math.max(28, item ? (item as Item).implicitHeight : 0)
                        asynchronous: true
                        sourceComponent: actions
                        onLoaded: (item as Flow).rowIndex = Qt.binding(() => thread.index)
                    }
                    Repeater {
                        model: threads.repliesOf(thread.index)
                        Column {
                            id: reply
                            required property int index
                            x: 24 * (reply.index + 1)
                            width: column.width - x
                            spacing: 6
                            Rectangle {
                                width: parent.width
                                height: 20 * threads.linesOf(thread.index + reply.index + 1)
                                color: "gainsboro"
                            }
                            Loader {
                                width: parent.width
                                height: Math.max(28, item ? (item as Item).implicitHeight : 0)
                                asynchronous: true
                                sourceComponent: actions
                                onLoaded: {
                                    const flow = item as Flow
                                    flow.rowIndex = Qt.binding(() => thread.index)
                                    flow.first = 3 * (reply.index + 1)
                                }
                            }
                        }
                    }
                }
            }

            footer: Item {
                width: threads.width
                height: 48
            }
        }
    }

    TestCase {
        name: "ScrollRule"
        when: windowShown

        function rowsMade(list) {
            const children = list.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                const loader = children[i].children.length > 0 ? children[i].children[0] : null
                if (children[i].visible && loader instanceof Loader && loader.status === Loader.Loading)
                    return false
            }
            return true
        }
        function atTop(list) {
            return Math.abs(list.contentY - list.originY) <= 0.5
        }
        function atEnd(list) {
            return Math.abs(list.contentY - (list.originY + list.contentHeight - list.height)) <= 0.5
        }
        function makeList(count) {
            const list = createTemporaryObject(longList, scene, { model: count })
            tryVerify(() => list.count === count && list.headerItem !== null && list.headGrowth > 0
                      && rowsMade(list) && !list.moving, 20000)
            return list
        }
        // The view at rest: its rows created, nothing more moving it.
        function settle(list) {
            tryVerify(() => rowsMade(list) && !list.moving, 20000)
            wait(0)
        }
        // Drags the scroll bar from one place along it to another (parts of
        // its height), as the user does.
        function dragBar(list, from, to) {
            const bar = findChild(list, "bar")
            const x = bar.width / 2
            mousePress(bar, x, bar.height * from)
            mouseMove(bar, x, bar.height * (from + to) / 2)
            mouseMove(bar, x, bar.height * to)
            mouseRelease(bar, x, bar.height * to)
        }
        function headInSight(list) {
            const head = findChild(list.headerItem, "headStop")
            const top = head.mapToItem(list, 0, 0).y
            return top >= -0.5 && top + head.height <= list.height + 0.5
        }

        function test_opensAtItsTop_data() {
            return [ { tag: "a few rows", rows: 6 }, { tag: "many rows", rows: 2000 } ]
        }
        function test_opensAtItsTop(data) {
            const list = makeList(data.rows)
            verify(list.originY < -300, "the head lies above the origin: " + list.originY)
            tryVerify(() => atTop(list) && headInSight(list), 20000,
                      "opened at " + list.contentY + ", its top at " + list.originY)
        }

        function test_backToTheHead_data() {
            return [
                { tag: "wheel", down: list => mouseWheel(list, 500, 350, 0, -120),
                  up: list => mouseWheel(list, 500, 350, 0, 120 * 40) },
                { tag: "end and home", down: list => KeyRules.scrollByKey(list, Qt.Key_End, 0),
                  up: list => KeyRules.scrollByKey(list, Qt.Key_Home, 0) },
                { tag: "page down and up", down: list => KeyRules.scrollByKey(list, Qt.Key_PageDown, 0),
                  up: list => { for (let i = 0; i < 3; ++i) KeyRules.scrollByKey(list, Qt.Key_PageUp, 0) } },
                { tag: "scroll bar", down: list => dragBar(list, 0.01, 0.5), up: list => dragBar(list, 0.5, 0) },
            ]
        }
        function test_backToTheHead(data) {
            const list = makeList(200)
            tryVerify(() => atTop(list))
            data.down(list)
            settle(list)
            verify(list.contentY > list.originY + 30, "did not move down: " + list.contentY)
            data.up(list)
            settle(list)
            tryVerify(() => atTop(list) && headInSight(list), 5000,
                      "back up at " + list.contentY + ", its top at " + list.originY)
        }

        function test_endStaysAtTheEnd_data() {
            return [
                { tag: "end", go: list => KeyRules.scrollByKey(list, Qt.Key_End, 0) },
                { tag: "wheel", go: list => mouseWheel(list, 500, 350, 0, -120 * 4000) },
            ]
        }
        function test_endStaysAtTheEnd(data) {
            const list = makeList(400)
            data.go(list)
            // The rows created at the end are measured and grow: the view stays
            // at its end, the last row's box in sight above the foot.
            let last = null
            tryVerify(() => rowsMade(list) && atEnd(list) && (last = list.itemAtIndex(list.count - 1)) !== null
                      && Math.abs(last.mapToItem(list, 0, 0).y + last.height + list.footerItem.height
                                  - list.height) <= 1, 20000,
                      "at " + list.contentY + " of " + (list.originY + list.contentHeight - list.height))
            wait(0)
            verify(atEnd(list), "bounced back to " + list.contentY)
        }

        // Tab from the head goes row by row through every row and every
        // stop inside each, each focused and in sight though rows are incubated
        // over frames and grow once created; Shift+Tab walks back to the header.
        // Among rows taller than the view, whose stops lie far from their
        // tops, each stop is in sight once the view has come to rest (a list
        // that follows its current row would scroll to the row's top), and
        // stays in sight as the rows created above it grow.
        function test_tabKeepsEveryRow_data() {
            return [
                { tag: "2,000 growing rows", rows: 2000, stops: 1, gap: 0, tall: false },
                { tag: "rows taller than the view", rows: 12, stops: 4, gap: 280, tall: true },
            ]
        }
        function test_tabKeepsEveryRow(data) {
            const list = createTemporaryObject(longList, scene,
                                               { model: data.rows, stopsPerRow: data.stops, stopGap: data.gap })
            tryVerify(() => list.count === data.rows && list.headerItem !== null && list.headGrowth > 0
                      && rowsMade(list) && !list.moving, 20000)
            const head = findChild(list.headerItem, "headStop")
            head.forceActiveFocus(Qt.TabFocusReason)
            const check = (index, stop, what) => {
                const focused = scene.Window.activeFocusItem
                verify(focused && focused.objectName === "rowStop" && focused.rowIndex === index
                       && focused.stopIndex === stop,
                       what + " to " + index + "/" + stop + ": the focus is on "
                       + (focused ? focused.objectName + " " + focused.rowIndex + "/" + focused.stopIndex : "nothing"))
                verify(list.currentIndex === index, what + ": the current row is " + list.currentIndex)
                // At rest: the rows created, and the list's highlight (which a
                // list following its current row would scroll with) there.
                if (data.tall)
                    tryVerify(() => rowsMade(list) && !list.moving && list.highlightItem
                              && Math.abs(list.highlightItem.y - list.currentItem.y) < 0.5
                              && Math.abs(list.highlightItem.height - list.currentItem.height) < 0.5, 20000,
                              what + ": the view did not come to rest")
                const top = () => focused.mapToItem(list, 0, 0).y
                const inSight = () => top() >= -0.5 && top() + focused.height <= list.height + 0.5
                verify(inSight(), what + ": row " + index + " stop " + stop + " lies at " + top())
                if (!data.tall || what !== "Shift+Tab")
                    return
                // The rows created above the view (as Shift+Tab goes up) finish
                // later and grow: the stop stays in sight.
                const rows = list.contentItem.children
                for (let i = 0; i < rows.length; ++i)
                    if (rows[i].visible && rows[i].later !== undefined && rows[i].y + rows[i].height < list.contentY)
                        rows[i].later += list.height
                waitForItemPolished(list)
                tryVerify(inSight, 20000, what + ": once the rows above grew, row " + index + " stop " + stop
                          + " lies at " + top())
            }
            for (let i = 0; i < data.rows; ++i)
                for (let j = 0; j < list.stopsOf(i); ++j) {
                    keyClick(Qt.Key_Tab)
                    check(i, j, "Tab")
                }
            verify(list.contentItem.children.length < 80, list.contentItem.children.length)
            for (let i = data.rows - 1; i >= 0; --i)
                for (let j = list.stopsOf(i) - 1; j >= 0; --j) {
                    if (i === data.rows - 1 && j === list.stopsOf(i) - 1)
                        continue
                    keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                    check(i, j, "Shift+Tab")
                }
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(head.activeFocus, "Shift+Tab from the first row goes back to the head")
            verify(headInSight(list), "the head is not in sight")
        }
        // Along threads of uneven heights that change as they are made (a
        // title's comments), Tab to the last row and Shift+Tab back to the
        // header visit every stop of every row in turn, each in sight once
        // the view has settled: the row above the first made one is made (or
        // finished) and kept, never passed by.
        function test_backAlongThreads() {
            const list = createTemporaryObject(threadList, scene)
            tryVerify(() => list.count === 104 && list.headerItem !== null && atTop(list) && !list.moving)
            const stopsOf = index => 3 * (1 + list.repliesOf(index))
            const head = findChild(list.headerItem, "headStop")
            const headLast = findChild(list.headerItem, "headLast")
            head.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(headLast.activeFocus, "Tab along the header")
            const check = (index, stop, what) => {
                const focused = scene.Window.activeFocusItem
                verify(focused && focused.objectName === "threadStop" && focused.rowIndex === index
                       && focused.stopIndex === stop,
                       what + " to " + index + "/" + stop + ": the focus is on "
                       + (focused ? focused.objectName + " " + focused.rowIndex + "/" + focused.stopIndex : "nothing"))
                verify(list.currentIndex === index, what + ": the current row is " + list.currentIndex)
                const top = () => focused.mapToItem(list, 0, 0).y
                tryVerify(() => !list.moving && top() >= -0.5
                          && top() + focused.height <= list.height + 0.5, 5000,
                          what + ": row " + index + " stop " + stop + " lies at " + top())
            }
            for (let i = 0; i < list.count; ++i)
                for (let j = 0; j < stopsOf(i); ++j) {
                    keyClick(Qt.Key_Tab)
                    wait(0)
                    check(i, j, "Tab")
                }
            for (let i = list.count - 1; i >= 0; --i)
                for (let j = stopsOf(i) - 1; j >= 0; --j) {
                    if (i === list.count - 1 && j === stopsOf(i) - 1)
                        continue
                    keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                    // What the rows do once made (timers) runs before the
                    // view lays them out again.
                    wait(0)
                    check(i, j, "Shift+Tab")
                }
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(headLast.activeFocus, "Shift+Tab from the first row goes back to the head")
            const top = () => headLast.mapToItem(list, 0, 0).y
            tryVerify(() => top() >= -0.5 && top() + headLast.height <= list.height + 0.5, 5000,
                      "the head's last stop lies at " + top())
        }

        // Far down a list whose header is taller than the view (no delegate
        // is made at its top), Home and Tab round to the header's first
        // stop bring the header back where the view's top is, in sight: not
        // placed by the view's estimate of the rows above, out of reach
        // above its origin.
        function test_tallHeaderComesBack_data() {
            const down = list => { for (let i = 0; i < 12; ++i) KeyRules.scrollByKey(list, Qt.Key_PageDown, 0) }
            return [
                { tag: "page down, home", down: down, back: list => KeyRules.scrollByKey(list, Qt.Key_Home, 0) },
                { tag: "end, home", down: list => KeyRules.scrollByKey(list, Qt.Key_End, 0),
                  back: list => KeyRules.scrollByKey(list, Qt.Key_Home, 0) },
                { tag: "page down, tab round", down: down,
                  back: list => findChild(list.headerItem, "headFirst").forceActiveFocus(Qt.TabFocusReason) },
                { tag: "end, tab round", down: list => KeyRules.scrollByKey(list, Qt.Key_End, 0),
                  back: list => findChild(list.headerItem, "headFirst").forceActiveFocus(Qt.TabFocusReason) },
            ]
        }
        function test_tallHeaderComesBack(data) {
            const list = createTemporaryObject(tallHeadList, scene)
            tryVerify(() => list.count === 300 && list.headerItem !== null && atTop(list) && !list.moving)
            data.down(list)
            settle(list)
            verify(list.contentY > list.originY + 5000, "did not move down: " + list.contentY)
            data.back(list)
            settle(list)
            const first = findChild(list.headerItem, "headFirst")
            const top = () => first.mapToItem(list, 0, 0).y
            tryVerify(() => top() >= -0.5 && top() + first.height <= list.height + 0.5, 5000,
                      "the header's first stop lies at " + top() + ", the view at " + list.contentY
                      + ", its top at " + list.originY)
            verify(Math.abs(list.headerItem.y - list.originY) <= 0.5,
                   "the header lies at " + list.headerItem.y + ", the view's top at " + list.originY)
            // Tab goes on down the header, each stop in sight.
            first.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            const second = findChild(list.headerItem, "headSecond")
            verify(second.activeFocus)
            const at = second.mapToItem(list, 0, 0).y
            verify(at >= -0.5 && at + second.height <= list.height + 0.5, "the second stop lies at " + at)
        }
    }
}
