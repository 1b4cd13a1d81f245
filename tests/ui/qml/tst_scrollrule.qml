// Not "pragma ComponentBehavior: Bound": a list view's header would not be
// made in such a file (Qt 6.4).
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import QtTest
import Velmora.Ui

// One list view as a whole page, as the long pages are: a head above its
// rows (its header, above the view's origin), rows that are made over the
// next frames and grow once made, a foot. Its top is its originY and its
// end originY + contentHeight - height for the wheel, the keys, the scroll
// bar and Tab alike, and it opens at its top whatever its rows do.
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
            // What the head adds once it is made (a panel opened, a filter
            // shown once the rows arrive).
            property real headGrowth: 0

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
                // Grows once made, as a head does when what it shows arrives.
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
                // A placeholder's height until its content is made, then the
                // content's, which grows once more after it is made.
                implicitHeight: made.item ? (made.item as Item).height : 40
                height: implicitHeight

                Loader {
                    id: made
                    x: 32
                    width: parent.width - 64
                    asynchronous: true
                    sourceComponent: Rectangle {
                        id: content
                        objectName: "rowStop"
                        readonly property int rowIndex: row.index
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
            }

            footer: Item {
                objectName: "foot"
                width: list.width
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
        // The view at rest: its rows made, nothing more moving it.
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
            // The rows made at the end are measured and grow: the view stays
            // at its end, the last row's box in sight above the foot.
            let last = null
            tryVerify(() => rowsMade(list) && atEnd(list) && (last = list.itemAtIndex(list.count - 1)) !== null
                      && Math.abs(last.mapToItem(list, 0, 0).y + last.height + list.footerItem.height
                                  - list.height) <= 1, 20000,
                      "at " + list.contentY + " of " + (list.originY + list.contentHeight - list.height))
            wait(0)
            verify(atEnd(list), "bounced back to " + list.contentY)
        }

        // Tab from the head goes row by row through every row, each focused
        // and in sight though rows are made over frames and grow once made;
        // Shift+Tab walks back to the head.
        function test_tabKeepsEveryRow() {
            const rows = 2000
            const list = makeList(rows)
            const head = findChild(list.headerItem, "headStop")
            head.forceActiveFocus(Qt.TabFocusReason)
            const check = (index, what) => {
                const focused = scene.Window.activeFocusItem
                verify(focused && focused.objectName === "rowStop" && focused.rowIndex === index,
                       what + ": the focus is on " + (focused ? focused.objectName + " " + focused.rowIndex : "nothing"))
                verify(list.currentIndex === index, what + ": the current row is " + list.currentIndex)
                const top = focused.mapToItem(list, 0, 0).y
                verify(top >= -0.5 && top + focused.height <= list.height + 0.5,
                       what + ": row " + index + " lies at " + top)
            }
            for (let i = 0; i < rows; ++i) {
                keyClick(Qt.Key_Tab)
                check(i, "Tab")
            }
            verify(list.contentItem.children.length < 80, list.contentItem.children.length)
            for (let i = rows - 2; i >= 0; --i) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                check(i, "Shift+Tab")
            }
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(head.activeFocus, "Shift+Tab from the first row goes back to the head")
            verify(headInSight(list), "the head is not in sight")
        }
    }
}
