import QtQuick
import QtTest
import QtQuick.Window
import Velmora.Ui
import Velmora.State
import Velmora.Shell
import Velmora.Testing

Item {
    id: scene
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component { id: shellComponent; AppShell { anchors.fill: parent } }
    Component { id: titleBarComponent; TitleBar { height: 48 } }
    Component { id: fieldComponent; TextInput { width: 200; height: 30; text: "متن" } }
    // A text box that keeps Ctrl+K, as the toolkit's editors do where the
    // platform's keys make it "delete to the end of the line".
    Component {
        id: ctrlKField
        TextInput {
            width: 200
            height: 30
            text: "متن"
            Keys.onPressed: (event) => { event.accepted = event.key === Qt.Key_K }
        }
    }
    Component { id: tabStop; Rectangle { width: 20; height: 20; activeFocusOnTab: true } }
    Component { id: fill; Rectangle { anchors.fill: parent; color: "#ff0000" } }
    Component {
        id: longPage
        PageScroll {
            anchors.fill: parent
            Rectangle { implicitHeight: 5000; color: "gray" }
            Btn { objectName: "longPageButton"; label: "دکمه"; action: function () {} }
        }
    }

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

        function topPage(shell) {
            return find(shell, "page:" + router.entries[router.depth - 1].id)
        }
        function holderOf(shell) {
            const holder = find(shell, "shortcutHolder")
            tryVerify(() => holder.activeFocus)
            return holder
        }
        // The shortcuts answer: Ctrl+K focuses the search field, Escape
        // gives the focus back, Alt+Left pops.
        function shortcutsWork(shell) {
            const holder = find(shell, "shortcutHolder")
            const search = find(shell, "searchInput")
            keyClick(Qt.Key_K, Qt.ControlModifier)
            verify(search.activeFocus)
            keyClick(Qt.Key_Escape)
            tryVerify(() => holder.activeFocus)
            const depth = router.depth
            router.push("/movies")
            keyClick(Qt.Key_Left, Qt.AltModifier)
            compare(router.depth, depth)
        }
        function near(a, b) {
            return Math.abs(a.r - b.r) < 0.06 && Math.abs(a.g - b.g) < 0.06 && Math.abs(a.b - b.b) < 0.06
        }

        // The visible texts below the item that have letters but not the
        // right-to-left base direction.
        function leftToRightTexts(root) {
            const found = []
            const walk = function (item) {
                if (!item || !item.visible)
                    return
                if (String(item).startsWith("QQuickText(") && /[A-Za-z\u0600-\u06FF]/.test(item.text)
                        && item.text.charAt(0) !== "\u200F")
                    found.push(item.text)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(root)
            return found
        }

        function init() {
            router = RouterContext.start()
            TestHooks.setActiveDownloads(0)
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

        // The logo and name go home by keys too: a Tab stop after the back
        // button, pressed with Enter or Space.
        function test_homeLinkByKeys() {
            const bar = createTemporaryObject(titleBarComponent, scene, { width: 1280 })
            const home = find(bar, "homeLink")
            verify(home.activeFocusOnTab)
            router.push("/movies")
            home.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(router.currentLocation, "/")
            router.push("/series")
            keyClick(Qt.Key_Space)
            compare(router.currentLocation, "/")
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
            TestHooks.setActiveDownloads(3)
            verify(large.visible)
            verify(!small.visible)
            compare(large.text, "3")
            Prefs.toggleRail()
            verify(!large.visible)
            verify(small.visible)
            compare(small.text, "3")
            tryCompare(find(shell, "navRail"), "width", 64)
            TestHooks.setActiveDownloads(0)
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
    
        function test_focusComesBackAfterEscape() {
            const shell = createTemporaryObject(shellComponent, scene)
            holderOf(shell)
            // Twice: the first Escape must not leave the shortcuts dead.
            shortcutsWork(shell)
            shortcutsWork(shell)
        }

        // Ctrl+K reaches the search field while a text box of a page holds
        // the focus, and leaves a dialog's keys alone.
        function test_searchKeyFromATextBoxNotADialog() {
            const shell = createTemporaryObject(shellComponent, scene)
            holderOf(shell)
            const search = find(shell, "searchInput")
            router.push("/movies")
            const field = createTemporaryObject(ctrlKField, topPage(shell))
            field.forceActiveFocus()
            verify(field.activeFocus)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            verify(search.activeFocus)
            let route = null
            Dialogs.confirmDialog(shell, "حذف", "این نظر حذف شود؟", "", function (r) { route = r })
            tryCompare(route, "opacity", 1)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            verify(!search.activeFocus)
            verify(route.visible)
            route.done(false)
            tryVerify(() => !route || !route.visible)
        }

        function test_focusComesBackAfterADialog_data() {
            return [{ tag: "escape" }, { tag: "backdrop" }, { tag: "close button" }, { tag: "closed with a value" },
                    { tag: "cancel" }]
        }
        function test_focusComesBackAfterADialog(data) {
            const shell = createTemporaryObject(shellComponent, scene)
            const holder = holderOf(shell)
            let route = null
            Dialogs.confirmDialog(shell, "حذف", "این نظر حذف شود؟", "", function (r) { route = r })
            verify(route)
            let gone = false
            route.closed.connect(function () { gone = true })
            tryCompare(route, "opacity", 1)
            verify(!holder.activeFocus)
            if (data.tag === "escape")
                keyClick(Qt.Key_Escape)
            else if (data.tag === "backdrop")
                mouseClick(scene, 10, scene.height - 10)
            else if (data.tag === "close button")
                mouseClick(find(route.dialog, "dialogClose"))
            else if (data.tag === "cancel")
                mouseClick(find(route.dialog, "confirmCancel"))
            else
                route.done(true)
            tryVerify(() => gone)
            tryVerify(() => holder.activeFocus)
            shortcutsWork(shell)
        }

        function test_focusComesBackAfterAPageChange_data() {
            return [{ tag: "push" }, { tag: "pop" }]
        }
        function test_focusComesBackAfterAPageChange(data) {
            const shell = createTemporaryObject(shellComponent, scene)
            const holder = holderOf(shell)
            router.push("/movies")
            const field = createTemporaryObject(fieldComponent, topPage(shell))
            field.forceActiveFocus()
            verify(field.activeFocus)
            // The field lets the shortcut keys through while it holds the focus.
            if (data.tag === "push")
                router.push("/series")
            else
                keyClick(Qt.Key_Left, Qt.AltModifier)
            compare(router.depth, data.tag === "push" ? 3 : 1)
            tryVerify(() => holder.activeFocus)
            shortcutsWork(shell)
        }

        function test_tabWrapsWithinThePageArea() {
            const shell = createTemporaryObject(shellComponent, scene)
            holderOf(shell)
            // A stop before the page area in the window's order: where Tab
            // would go from the area's last stop without the wrap.
            const outside = createTemporaryObject(tabStop, find(shell, "titleBar"))
            // Stops on a page that is then covered: hidden, they are skipped.
            const covered = createTemporaryObject(tabStop, topPage(shell))
            // A page without stops of its own (the placeholder), so that the
            // three below are the area's only ones.
            router.push("/title/abc")
            tryVerify(() => !covered.visible)
            const page = topPage(shell)
            const a = createTemporaryObject(tabStop, page, { x: 10 })
            const b = createTemporaryObject(tabStop, page, { x: 40 })
            const c = createTemporaryObject(tabStop, page, { x: 70 })
            a.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(b.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(c.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(a.activeFocus)
            keyClick(Qt.Key_Backtab)
            verify(c.activeFocus)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(b.activeFocus)
            // Outside the area Tab is the toolkit's own.
            outside.forceActiveFocus()
            const next = outside.nextItemInFocusChain(true)
            keyClick(Qt.Key_Tab)
            verify(next.activeFocus)
            verify(!covered.activeFocus)
        }

        // The scroll keys that nothing focused takes scroll the top page:
        // with the focus on the holder and on a button of the page; with a
        // modifier they stay the shortcuts'.
        function test_scrollKeysMoveThePage() {
            const shell = createTemporaryObject(shellComponent, scene)
            const holder = holderOf(shell)
            router.push("/title/abc")
            const page = topPage(shell)
            tryCompare(page, "opacity", 1)
            const view = createTemporaryObject(longPage, page)
            // The column is laid out at the next polish.
            tryVerify(() => view.contentHeight - view.height > view.height)
            const max = view.contentHeight - view.height
            verify(holder.activeFocus)
            keyClick(Qt.Key_PageDown)
            compare(view.contentY, view.height - 40)
            keyClick(Qt.Key_Up)
            compare(view.contentY, view.height - 80)
            keyClick(Qt.Key_End)
            compare(view.contentY, max)
            keyClick(Qt.Key_Home)
            compare(view.contentY, 0)
            keyClick(Qt.Key_Down)
            compare(view.contentY, 40)
            keyClick(Qt.Key_Down, Qt.AltModifier)
            compare(view.contentY, 40)
            // A button that takes the focus is scrolled into view (it ends
            // the page) and the page keys still work from it.
            const button = find(view, "longPageButton")
            button.forceActiveFocus()
            tryVerify(() => {
                const at = button.mapToItem(view, 0, 0)
                return view.contentY > 0 && at.y >= 0 && at.y + button.height <= view.height
            })
            const revealed = view.contentY
            keyClick(Qt.Key_PageUp)
            compare(view.contentY, revealed - (view.height - 40))
        }

        function test_popDrawsOnlyTheLeavingPageAndTheOneBeneath() {
            const shell = createTemporaryObject(shellComponent, scene)
            router.push("/movies")
            router.push("/series")
            const home = find(shell, "page:" + router.entries[0].id)
            const movies = find(shell, "page:" + router.entries[1].id)
            const seriesId = router.entries[2].id
            const series = find(shell, "page:" + seriesId)
            tryCompare(series, "opacity", 1)
            verify(!home.visible && !movies.visible)
            router.pop()
            // The leaving page fades out above the page beneath, which is
            // there at once; the page two levels down is never drawn.
            verify(series.visible)
            verify(movies.visible)
            compare(movies.opacity, 1)
            verify(!home.visible)
            tryVerify(() => series.opacity < 1)
            verify(!home.visible)
            tryVerify(() => find(shell, "page:" + seriesId) === null)
            verify(movies.visible)
            verify(!home.visible)
            compare(movies.opacity, 1)
        }

        function test_pageAreaCornerIsRounded() {
            const shell = createTemporaryObject(shellComponent, scene)
            // A page that paints to its edges, corner included.
            const page = topPage(shell)
            createTemporaryObject(fill, page)
            tryCompare(page, "opacity", 1)
            waitForRendering(shell)
            const image = grabImage(shell)
            const area = find(shell, "pageArea")
            const origin = area.mapToItem(shell, 0, 0)
            // The start corner is the right end of the area's top edge.
            const right = Math.round(origin.x + area.width) - 1
            const top = Math.round(origin.y)
            const chrome = Theme.colors.chrome
            const red = Qt.color("#ff0000")
            // Outside the arc: the chrome, not the page.
            verify(near(image.pixel(right, top), chrome), "corner " + image.pixel(right, top))
            verify(near(image.pixel(right - 1, top + 1), chrome), "inside " + image.pixel(right - 1, top + 1))
            verify(near(image.pixel(right - 2, top), chrome))
            verify(near(image.pixel(right, top + 2), chrome))
            // Inside the arc and beyond it: the page.
            verify(near(image.pixel(right - 6, top + 6), red), "arc " + image.pixel(right - 6, top + 6))
            verify(near(image.pixel(Math.round(origin.x + area.width / 2), Math.round(origin.y + area.height / 2)), red))
            // The border along the top and start edges (a translucent role).
            const border = Qt.tint(Theme.colors.background, Theme.colors.border)
            verify(near(image.pixel(right - 100, top), border), "top " + image.pixel(right - 100, top))
            verify(near(image.pixel(right, top + 100), border), "start " + image.pixel(right, top + 100))
            // Square at the other corners: the page reaches the window's edge.
            verify(near(image.pixel(Math.round(origin.x), Math.round(origin.y + area.height) - 1), red))
        }
    
        function test_frameTextsAreRightToLeft() {
            const shell = createTemporaryObject(shellComponent, scene)
            for (const part of ["titleBar", "navRail"]) {
                const texts = leftToRightTexts(find(shell, part))
                compare(texts.length, 0, part + ": " + texts.join(" | "))
            }
            Prefs.toggleTitleType()
            compare(leftToRightTexts(find(shell, "titleLanguage")).length, 0)
            Prefs.toggleTitleType()
            let route = null
            Dialogs.confirmDialog(shell, "OK", "Velmora موقتا در دسترس نیست", "VPN خود را خاموش کنید.",
                                  function (r) { route = r })
            let gone = false
            route.closed.connect(function () { gone = true })
            tryCompare(route, "opacity", 1)
            const texts = leftToRightTexts(route.contentItem)
            compare(texts.length, 0, texts.join(" | "))
            route.dismiss()
            tryVerify(() => gone)
        }
    }
}
