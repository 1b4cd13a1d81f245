import QtQuick
import QtTest
import QtQuick.Window
import Velmora.Ui
import Velmora.State
import Velmora.Shell

Item {
    id: scene
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component { id: shellComponent; AppShell { anchors.fill: parent } }
    Component { id: titleBarComponent; TitleBar { height: 48 } }

    TestCase {
        name: "Shell"
        when: windowShown

        property var router: null

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = find(kids[i], name)
                if (found)
                    return found
            }
            return null
        }

        function init() {
            router = RouterContext.start()
            ShellContext.activeDownloads = 0
            if (!Prefs.railOpen)
                Prefs.toggleRail()
        }
        function cleanup() {
            RouterContext.stop()
        }

        function test_compactThreshold_data() {
            return [
                { tag: "1149 px is compact", width: 1149, labels: false },
                { tag: "1150 px is not", width: 1150, labels: true },
            ]
        }
        function test_compactThreshold(data) {
            const bar = createTemporaryObject(titleBarComponent, scene, { width: data.width })
            compare(bar.compact, !data.labels)
            compare(find(bar, "backLabel").visible, data.labels)
            compare(find(bar, "homeName").visible, data.labels)
        }

        function test_backDisabledAtTheRoot() {
            const bar = createTemporaryObject(titleBarComponent, scene, { width: 1280 })
            const back = find(bar, "backButton")
            verify(!back.interactive)
            mouseClick(back)
            compare(router.depth, 1)
            router.push("/movies")
            verify(back.interactive)
            mouseClick(back)
            compare(router.depth, 1)
            compare(router.currentLocation, "/")
            verify(!back.interactive)
        }

        function test_shortcutsMatchModifiersExactly() {
            const shell = createTemporaryObject(shellComponent, scene)
            const holder = find(shell, "shortcutHolder")
            const search = find(shell, "searchInput")
            tryVerify(() => holder.activeFocus)

            keyClick(Qt.Key_K, Qt.ControlModifier | Qt.ShiftModifier)
            verify(!search.activeFocus)
            keyClick(Qt.Key_K)
            verify(!search.activeFocus)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            verify(search.activeFocus)
            // The search field lets Alt+Left through to the bindings.
            router.push("/movies")
            router.push("/series")
            router.push("/reels")
            keyClick(Qt.Key_Left, Qt.AltModifier | Qt.ShiftModifier)
            compare(router.depth, 4)
            keyClick(Qt.Key_Left)
            compare(router.depth, 4)
            // Held down, Alt+Left pops once per repeat until the root.
            for (let i = 0; i < 5; ++i)
                keyPress(Qt.Key_Left, Qt.AltModifier)
            keyRelease(Qt.Key_Left, Qt.AltModifier)
            compare(router.depth, 1)
            router.push("/movies")
            keyClick(Qt.Key_Back)
            compare(router.depth, 1)
        }

        function test_mouseBackButton() {
            const shell = createTemporaryObject(shellComponent, scene)
            router.push("/movies")
            router.push("/series")
            mouseClick(shell, 600, 400, Qt.BackButton)
            compare(router.currentLocation, "/movies")
            mouseClick(shell, 600, 400, Qt.LeftButton)
            compare(router.currentLocation, "/movies")
            mouseClick(shell, 600, 400, Qt.BackButton)
            compare(router.currentLocation, "/")
            mouseClick(shell, 600, 400, Qt.BackButton)
            compare(router.depth, 1)
        }

        function test_pagesKeepTheirStateBelowTheTop() {
            const shell = createTemporaryObject(shellComponent, scene)
            router.push("/movies")
            const movies = find(shell, "page:" + router.entries[1].id)
            verify(movies)
            router.push("/series")
            tryVerify(() => !movies.visible)
            compare(find(shell, "page:" + router.entries[1].id), movies)
            router.pop()
            verify(movies.visible)
            tryCompare(movies, "opacity", 1)
        }

        function test_railActiveItem_data() {
            return [
                { tag: "home", location: "/", active: ["/"] },
                { tag: "movies", location: "/movies", active: ["/movies"] },
                { tag: "a list", location: "/lists/12", active: ["/lists"] },
                { tag: "a title", location: "/title/5", active: [] },
                { tag: "search", location: "/search?s=x", active: [] },
                { tag: "settings", location: "/settings", active: ["/settings"] },
            ]
        }
        function test_railActiveItem(data) {
            const shell = createTemporaryObject(shellComponent, scene)
            router.push(data.location)
            const all = ["/", "/movies", "/series", "/reels", "/categories", "/collections", "/lists",
                         "/watchlist", "/downloads", "/vip", "/profile", "/settings"]
            for (const to of all) {
                const item = find(shell, "rail:" + to)
                verify(item, to)
                compare(item.isActive, data.active.indexOf(to) >= 0, to)
                compare(find(item, "railActiveBar").visible, item.isActive, to)
            }
        }

        function test_railItemPushes() {
            const shell = createTemporaryObject(shellComponent, scene)
            router.push("/lists/12")
            mouseClick(find(shell, "rail:/lists"))
            compare(router.currentLocation, "/lists")
            compare(router.depth, 3)
            mouseClick(find(shell, "rail:/lists"))
            compare(router.depth, 3)
        }

        function test_downloadBadge() {
            const shell = createTemporaryObject(shellComponent, scene)
            const item = find(shell, "rail:/downloads")
            const large = find(item, "railBadgeLarge")
            const small = find(item, "railBadgeSmall")
            verify(!large.visible && !small.visible)
            ShellContext.activeDownloads = 3
            verify(large.visible)
            verify(!small.visible)
            compare(large.text, "3")
            Prefs.toggleRail()
            verify(!large.visible)
            verify(small.visible)
            compare(small.text, "3")
            tryCompare(find(shell, "navRail"), "width", 64)
            ShellContext.activeDownloads = 0
            verify(!large.visible && !small.visible)
            verify(!find(shell, "rail:/watchlist").badge)
        }

        function test_maximizeFollowsTheWindow() {
            const shell = createTemporaryObject(shellComponent, scene)
            const win = shell.Window.window
            const maximize = find(shell, "maximizeButton")
            const drag = find(shell, "dragStart")
            verify(win)
            // Clicks land where the first frame has laid the bar out.
            waitForRendering(shell)
            compare(maximize.icon, Icons.Square)
            mouseDoubleClickSequence(drag, drag.width / 2, drag.height / 2)
            tryCompare(win, "visibility", Window.Maximized)
            compare(maximize.icon, Icons.Copy)
            // Maximized, the window may be smaller than the scene.
            maximize.tap()
            tryVerify(() => win.visibility !== Window.Maximized)
            compare(maximize.icon, Icons.Square)
            // A change made by other means shows too.
            win.showMaximized()
            tryCompare(maximize, "icon", Icons.Copy)
            win.showNormal()
            tryCompare(maximize, "icon", Icons.Square)
        }

        function test_captionButtonHover() {
            const shell = createTemporaryObject(shellComponent, scene)
            const close = find(shell, "closeButton")
            const minimize = find(shell, "minimizeButton")
            mouseMove(close, close.width / 2, close.height / 2)
            compare(close.fill, Qt.color("#C42B1C"))
            compare(close.glyphColor, Qt.color("white"))
            mouseMove(minimize, minimize.width / 2, minimize.height / 2)
            tryVerify(() => !close.hovered)
            compare(minimize.fill, Theme.colors.hover)
            compare(minimize.glyphColor, Theme.colors.text)
            // Left to right, at the start (right) edge: close is rightmost.
            const closeX = close.mapToItem(scene, 0, 0).x
            const minX = minimize.mapToItem(scene, 0, 0).x
            verify(minX < closeX)
            compare(closeX + close.width, scene.width)
            const rail = find(shell, "navRail")
            compare(rail.mapToItem(scene, 0, 0).x + rail.width, scene.width)
        }
    }
}
