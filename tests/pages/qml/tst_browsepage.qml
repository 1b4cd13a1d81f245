import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Browse

Item {
    id: scene
    width: 900
    height: 500
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: browsePage
        BrowsePage { anchors.fill: parent }
    }

    TestCase {
        name: "BrowsePage"
        when: windowShown

        function test_filterHeader() {
            const page = createTemporaryObject(browsePage, scene,
                                               { title: "فیلم‌ها", params: { cat: "27" }, showFilters: true })
            tryVerify(() => page.browse !== null)
            const header = findChild(page, "filterHeader")
            verify(header.visible)
            const clear = findChild(page, "clearFilters")
            verify(!clear.parent.visible)

            // A choice shows "حذف فیلترها"; using it clears every field at once.
            page.browse.setFilter(BrowsePageState.Sort, 3)
            compare(page.browse.sort, 3)
            verify(clear.parent.visible)
            clear.action()
            compare(page.browse.sort, 0)
            verify(!clear.parent.visible)

            // Scrolled past the heading, the header stays at the top edge.
            const naturalY = header.y
            verify(naturalY > 0)
            const scroll = findChild(page, "browseGrid").view
            scroll.contentY = scroll.originY + 400
            compare(header.y, 0)
            verify(header.overlapping)
        }

        function test_noFilterBar() {
            const page = createTemporaryObject(browsePage, scene, { title: "جستجو: x", params: { s: "x" } })
            tryVerify(() => page.browse !== null)
            verify(!findChild(page, "filterHeader").visible)
            compare(findChild(page, "pageTitle").text, Rtl.text("جستجو: x"))
        }
    }
}
