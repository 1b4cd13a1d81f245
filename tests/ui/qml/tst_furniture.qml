import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Testing

// TestSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

Item {
    id: scene
    width: 900
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property var reported: []
    function report(value) { reported = reported.concat([value]) }
    property int clicks: 0
    function click() { clicks += 1 }

    Component {
        id: autoGrid
        AutoGrid {
            width: 500
            minTileWidth: 150
            spacing: 16
            Rectangle { height: 40; color: "red" }
            Rectangle { height: 40; color: "red" }
            Rectangle { height: 40; color: "red" }
            Rectangle { height: 40; color: "red" }
            Rectangle { height: 40; color: "red" }
        }
    }
    Component {
        id: selectBox
        SelectBox {
            label: "ژانر"
            options: [{ label: "درام", value: 11 }, { label: "Thriller", value: 12 }]
        }
    }
    Component {
        id: segmented
        Segmented {
            items: [{ label: "همه", value: "all" }, { label: "فیلم", value: "movie" }, { label: "سریال‌های طولانی", value: "series" }]
            value: "movie"
        }
    }
    Component {
        id: emptyState
        EmptyState { width: 400; text: "چیزی نیست" }
    }
    Component {
        id: dangerButton
        DangerButton { label: "حذف حساب"; icon: Icons.Trash }
    }
    Component {
        id: statusChip
        StatusChip {}
    }
    Component {
        id: requireAuth
        RequireAuth {
            width: 600
            height: 500
            title: "ذخیره‌ها"
            Rectangle { objectName: "secret"; color: "green" }
        }
    }
    Component {
        id: pageHead
        PageHead { width: 600; title: "Dune و دیگران"; subtitle: "۱۲ عنوان" }
    }
    Component {
        id: pageScroll
        PageScroll {
            width: 400
            height: 300
            Rectangle { implicitHeight: 3000; color: "gray" }
        }
    }
    Component {
        id: chip
        AppChip { label: "EN"; icon: Icons.Globe }
    }

    TestCase {
        name: "Furniture"
        when: windowShown

        function init() {
            scene.reported = []
            scene.clicks = 0
        }

        function test_autoGridFlowsInEqualColumns() {
            const grid = createTemporaryObject(autoGrid, scene)
            compare(grid.columns, 3)
            const tiles = grid.children[0].children
            compare(tiles.length, 5)
            waitForRendering(grid)
            for (let i = 0; i < tiles.length; ++i)
                fuzzyCompare(tiles[i].width, (500 - 32) / 3, 0.01)
            // Three in the first row, two in the second, starting at the right.
            compare(tiles[0].y, tiles[2].y)
            verify(tiles[3].y > tiles[0].y)
            compare(tiles[3].y, tiles[4].y)
            verify(tiles[0].x > tiles[1].x)
            fuzzyCompare(tiles[0].x + tiles[0].width, 500, 0.5)
        }

        function test_selectBoxShowsLabelForUnknownValue() {
            const box = createTemporaryObject(selectBox, scene, { value: 99 })
            compare(box.shownText, "ژانر")
            const button = findChild(box, "selectButton")
            compare(button.borderColor, Theme.orange)
            compare(findChild(box, "selectText").color, Theme.orange)
            box.value = 0
            compare(button.borderColor, Theme.colors.border)
            box.value = 12
            compare(box.shownText, "Thriller")
        }

        function test_selectBoxMenuReportsChoice() {
            const box = createTemporaryObject(selectBox, scene, { value: 11, x: 300, y: 20 })
            box.selected.connect(scene.report)
            mouseClick(box)
            tryCompare(box.menu, "opened", true)
            verify(box.menu.width >= 160)
            const entries = findChild(box.menu.contentItem, "selectEntries")
            tryVerify(() => entries.children[2].y > 0)
            compare(entries.children.length, 4)     // none, two options, the repeater
            compare(entries.children[1].current, true)
            compare(entries.children[0].current, false)
            mouseClick(entries.children[2])
            compare(scene.reported, [12])
            tryCompare(box.menu, "visible", false)

            mouseClick(box)
            tryCompare(box.menu, "opened", true)
            waitForRendering(box.menu.contentItem)
            mouseClick(findChild(box.menu.contentItem, "selectEntries").children[0])
            compare(scene.reported, [12, 0])
        }

        // Enter on the focused button opens the menu, Tab reaches its
        // entries, Enter picks one; Escape closes it and the button has the
        // focus again.
        function test_selectBoxByKeyboard() {
            const box = createTemporaryObject(selectBox, scene, { value: 11, x: 300, y: 20 })
            box.selected.connect(scene.report)
            const button = findChild(box, "selectButton")
            button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(box.menu, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(box.menu, "visible", false)
            tryVerify(() => button.activeFocus)
            compare(scene.reported, [])

            keyClick(Qt.Key_Space)
            tryCompare(box.menu, "opened", true)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            const entries = findChild(box.menu.contentItem, "selectEntries")
            verify(entries.children[1].activeFocus)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            compare(scene.reported, [12])
            tryCompare(box.menu, "visible", false)
            tryVerify(() => button.activeFocus)
        }

        // One notch of a mouse wheel moves the page by three lines, however
        // many come; a fling would move it further and keep moving.
        function test_wheelNotchScrollsAFixedStep() {
            const view = createTemporaryObject(pageScroll, scene)
            mouseWheel(view, 200, 150, 0, -120)
            compare(view.contentY, 60)
            mouseWheel(view, 200, 150, 0, -120)
            mouseWheel(view, 200, 150, 0, -120)
            compare(view.contentY, 180)
            verify(!view.moving)
            mouseWheel(view, 200, 150, 0, 120)
            compare(view.contentY, 120)
        }

        function test_segmentedReportsEveryClick() {
            const seg = createTemporaryObject(segmented, scene, { width: 600, expand: true })
            seg.changed.connect(scene.report)
            const row = seg.children[0]
            const segments = [row.children[0], row.children[1], row.children[2]]
            fuzzyCompare(segments[0].width, segments[2].width, 0.01)
            fuzzyCompare(segments[0].width, (600 - 6) / 3, 0.01)
            compare(segments[1].selected, true)
            compare(segments[1].fill, Theme.orange)
            mouseClick(segments[1])
            mouseClick(segments[1])
            mouseClick(segments[2])
            compare(scene.reported, ["movie", "movie", "series"])
            // Without expand each segment is as wide as its label.
            seg.expand = false
            compare(segments[0].width, segments[0].implicitWidth)
            verify(segments[2].width > segments[0].width)
            compare(seg.implicitWidth, row.implicitWidth + 6)
        }

        function test_emptyStateKeepsItsHeight() {
            const state = createTemporaryObject(emptyState, scene)
            compare(state.height, 360)
            const text = findChild(state, "emptyText")
            verify(!findChild(state, "emptyImage").visible)
            const centre = text.mapToItem(state, 0, text.height / 2).y
            fuzzyCompare(centre, 180, 2)
        }

        function test_dangerButtonBusyIgnoresClicks() {
            const button = createTemporaryObject(dangerButton, scene, { action: scene.click, busy: true, filled: true })
            compare(button.opacity, 0.5)
            compare(findChild(button, "dangerBox").opacity, 0.35)
            compare(findChild(button, "dangerFrame").color, Theme.dangerFill)
            mouseClick(button)
            compare(scene.clicks, 0)
            button.busy = false
            compare(button.opacity, 1)
            mouseClick(button)
            compare(scene.clicks, 1)
            button.filled = false
            compare(findChild(button, "dangerFrame").border.width, 1)
        }

        function test_statusChipColours() {
            const closed = createTemporaryObject(statusChip, scene, { status: "closed" })
            compare(findChild(closed, "statusLabel").text, Rtl.text("بسته شد"))
            compare(closed.color, Theme.colors.hover)
            compare(findChild(closed, "statusLabel").color, Theme.colors.textMuted)
            const other = createTemporaryObject(statusChip, scene, { status: "waiting" })
            compare(findChild(other, "statusLabel").text, Rtl.text("waiting"))
            compare(other.color, Theme.colors.hover)
            const answered = createTemporaryObject(statusChip, scene, { status: "answered" })
            compare(findChild(answered, "statusLabel").color, Theme.colors.greenText)
        }

        function test_requireAuthFollowsSignIn() {
            TestSupport.setSignedIn(false)
            const gate = createTemporaryObject(requireAuth, scene)
            verify(findChild(gate, "authPrompt").visible)
            compare(findChild(gate, "secret"), null)
            TestSupport.setSignedIn(true)
            tryVerify(() => findChild(gate, "secret") !== null)
            verify(!findChild(gate, "authPrompt").visible)
            TestSupport.setSignedIn(false)
            tryVerify(() => findChild(gate, "secret") === null)
            verify(findChild(gate, "authPrompt").visible)
        }

        function test_pageHeadReadsRightToLeft() {
            const head = createTemporaryObject(pageHead, scene)
            const title = findChild(head, "pageTitle")
            compare(title.text.charCodeAt(0), 0x200F)
            // The title starts at the right edge, the subtitle to its left.
            waitForRendering(head)
            fuzzyCompare(title.mapToItem(head, title.width, 0).x, 600, 1)
            verify(findChild(head, "pageSubtitle").mapToItem(head, 0, 0).x < title.mapToItem(head, 0, 0).x)
            compare(head.height, head.implicitHeight)
        }

        function test_inertChipKeepsItsFill() {
            const inert = createTemporaryObject(chip, scene, { selected: true })
            compare(findChild(inert, "chipFill").color, Theme.orange)
            compare(inert.children[1].opacity, 0.35)
            compare(inert.height, 30)
        }
    }
}
