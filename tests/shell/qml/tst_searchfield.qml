import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Shell

Item {
    id: scene
    width: 1000
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // Something else to click and to hold the focus, like the page area.
    Rectangle {
        id: elsewhere
        objectName: "elsewhere"
        x: 0
        y: 500
        width: 200
        height: 100
        focus: true
    }

    Component {
        id: fieldComponent
        SearchField {
            x: 300
            y: 10
            width: 400
        }
    }

    TestCase {
        name: "SearchField"
        when: windowShown

        property var router: null

        function init() {
            router = RouterContext.start()
            elsewhere.forceActiveFocus()
        }
        function cleanup() {
            const open = findChild(scene.Window.contentItem, "advancedSearch")
            if (open && open.route) {
                open.route.dismiss()
                tryVerify(() => findChild(scene.Window.contentItem, "advancedSearch") === null)
            }
            RouterContext.stop()
        }

        function make(history) {
            const field = createTemporaryObject(fieldComponent, scene)
            field.search.clearHistory()
            // Oldest first, so the last one is the newest.
            for (const text of history || [])
                field.search.searchText(text)
            router.pop()
            while (router.depth > 1)
                router.pop()
            elsewhere.forceActiveFocus()
            return field
        }
        function input(field) { return findChild(field, "searchInput") }
        function panel(field) { return findChild(field, "searchHistoryPanel") }
        function focusBox(field) {
            mouseClick(input(field))
            verify(input(field).activeFocus)
        }
        // Opens the panel and waits until it is laid out.
        function openPanel(field) {
            focusBox(field)
            tryVerify(() => panel(field).visible)
            // Laid out: the rows lie inside the panel, below its header.
            tryVerify(() => {
                const content = panel(field).contentItem
                const row = findChild(content, "historyRow")
                if (row === null || row.width !== content.width)
                    return false
                const top = row.mapToItem(content, 0, 0).y
                return top > 0 && top + row.height <= content.height
            })
        }
        function rows(field) {
            const list = []
            const p = panel(field)
            function walk(item) {
                if (item.objectName === "historyText" && item.visible)
                    list.push(item.text.replace("\u200f", ""))
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            if (p.visible)
                walk(p.contentItem)
            return list
        }

        function test_panelFollowsFocusAndText() {
            const field = make(["اول", "دوم"])
            verify(!panel(field).visible)
            openPanel(field)
            compare(rows(field), ["دوم", "اول"])
            compare(panel(field).width, field.width)
            keyClick(Qt.Key_A)
            verify(!panel(field).visible)
            keyClick(Qt.Key_Backspace)
            verify(panel(field).visible)
            // Blanks count as empty.
            keyClick(Qt.Key_Space)
            verify(panel(field).visible)
            keyClick(Qt.Key_Escape)
            verify(!input(field).activeFocus)
            verify(!panel(field).visible)
        }

        function test_emptyHistoryNeverShows() {
            const field = make([])
            focusBox(field)
            wait(50)
            verify(!panel(field).visible)
        }

        function test_closeStaysUntilTheNextFocus() {
            const field = make(["یک"])
            openPanel(field)
            mouseClick(findChild(panel(field).contentItem, "closeHistory"))
            verify(!panel(field).visible)
            verify(input(field).activeFocus)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Backspace)
            verify(!panel(field).visible)
            elsewhere.forceActiveFocus()
            focusBox(field)
            verify(panel(field).visible)
        }

        function test_removingAndClearing() {
            const field = make(["الف", "ب"])
            openPanel(field)
            let removes = []
            function collect(item) {
                if (item.objectName === "removeHistory")
                    removes.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(panel(field).contentItem)
            compare(removes.length, 2)
            compare(removes[0].tooltip.replace("\u200f", ""), "حذف ب")
            mouseClick(removes[0])
            compare(rows(field), ["الف"])
            verify(input(field).activeFocus)
            removes = []
            collect(panel(field).contentItem)
            mouseClick(removes[0])
            verify(!panel(field).visible)
            compare(field.search.history, [])

            const again = make(["ج", "د"])
            openPanel(again)
            mouseClick(findChild(panel(again).contentItem, "clearHistory"))
            verify(!panel(again).visible)
            compare(again.search.history, [])
            elsewhere.forceActiveFocus()
            focusBox(again)
            verify(!panel(again).visible)
        }

        function test_rowSearchesItsText() {
            const field = make(["قدیمی", "تازه"])
            openPanel(field)
            const texts = []
            function collect(item) {
                if (item.objectName === "historyRow")
                    texts.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(panel(field).contentItem)
            mouseClick(texts[1], 40, texts[1].height / 2)
            compare(decodeURIComponent(router.currentLocation), "/search?s=قدیمی")
            verify(!input(field).activeFocus)
            verify(!panel(field).visible)
            compare(field.search.history[0], "قدیمی")
            compare(input(field).text, "قدیمی")
        }

        function test_enter_data() {
            return [
                { tag: "empty", typed: "", location: "/", history: [] },
                { tag: "blank", typed: "   ", location: "/", history: [] },
                { tag: "trimmed", typed: "  dune ", location: "/search?s=dune", history: ["dune"] },
            ]
        }
        function test_enter(data) {
            const field = make([])
            focusBox(field)
            for (const c of data.typed)
                keyClick(c)
            keyClick(Qt.Key_Return)
            compare(router.currentLocation, data.location)
            compare(field.search.history, data.history)
            verify(!input(field).activeFocus)
        }

        function test_mirrorsTheSearchLocation() {
            const field = make([])
            router.push("/search?s=matrix&genre=1,2")
            compare(input(field).text, "matrix")
            const button = findChild(field, "advancedSearchButton")
            const tag = findChild(field, "filterCount")
            verify(tag.visible)
            compare(field.search.filterCount, 1)
            router.push("/search?s=matrix&genre=1,2&country=5")
            compare(field.search.filterCount, 2)
            compare(button.foreground, Theme.orange)
            // The tag sits over the top start (right) corner, 8 px outside.
            const corner = tag.mapToItem(button, tag.width, 0)
            compare(corner.x, button.width + 8)
            compare(corner.y, -8)
            // Typing and Enter search the text alone.
            focusBox(field)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Return)
            compare(router.currentLocation, "/search?s=x")
            compare(field.search.filterCount, 0)
            verify(!tag.visible)
            compare(button.foreground, Theme.colors.textDim)
            // Leaving the search pages empties the box.
            router.push("/title/5")
            compare(input(field).text, "")
            router.pop()
            compare(input(field).text, "x")
        }

        function test_routeChangeLeavesTypingAlone() {
            const field = make([])
            focusBox(field)
            keyClick(Qt.Key_B)
            router.push("/search?s=other")
            compare(input(field).text, "b")
            router.push("/title/3")
            compare(input(field).text, "b")
        }

        function test_clickOutsideTakesTheFocus() {
            const field = make(["یک"])
            openPanel(field)
            // A click in the panel is no click outside.
            mouseClick(panel(field).contentItem, 100, 10)
            verify(input(field).activeFocus)
            mouseClick(elsewhere)
            verify(!input(field).activeFocus)
            verify(!panel(field).visible)
        }

        function test_advancedStartsFromTheTypedText() {
            const field = make([])
            focusBox(field)
            // As typed, the blank after the word included.
            keyClick(Qt.Key_Q)
            keyClick(Qt.Key_Space)
            mouseClick(findChild(field, "advancedSearchButton"))
            verify(!input(field).activeFocus)
            let dialog = null
            tryVerify(() => {
                dialog = findChild(scene.Window.contentItem, "advancedSearch")
                return dialog !== null
            })
            const text = findChild(dialog, "advancedText")
            compare(text.text, "q ")
            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(scene.Window.contentItem, "advancedSearch") === null)
            compare(router.currentLocation, "/")
            compare(input(field).text, "q ")
        }

        function test_advancedAnswerSearches() {
            const field = make([])
            router.push("/search?s=dune&sort=3")
            mouseClick(findChild(field, "advancedSearchButton"))
            let dialog = null
            tryVerify(() => {
                dialog = findChild(scene.Window.contentItem, "advancedSearch")
                return dialog !== null
            })
            compare(findChild(dialog, "advancedText").text, "dune")
            keyClick(Qt.Key_Return)
            tryVerify(() => findChild(scene.Window.contentItem, "advancedSearch") === null)
            // The same location as the page on top: nothing new is pushed.
            compare(router.depth, 2)
            tryVerify(() => field.search.history.length > 0 && field.search.history[0] === "dune")
        }
    }
}
