import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Browse

// The collections page: one list view whose header holds the heading and
// the error state, and whose footer the placeholders while a page loads.
Item {
    id: scene
    width: 1000
    height: 600
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: collectionsPage
        CollectionsPage { anchors.fill: parent }
    }

    TestCase {
        name: "GridPages"
        when: windowShown

        // Without a service the first page fails: the error state stands in
        // the list view's header, under the heading, with no rows and no
        // placeholders.
        function test_collectionsErrorInTheHeader() {
            const page = createTemporaryObject(collectionsPage, scene)
            const view = page.view
            tryVerify(() => page.failed, 30000)
            const error = findChild(view.headerItem, "collectionsError")
            verify(error.visible)
            compare(error.height, 360)
            tryVerify(() => error.mapToItem(view, 0, 0).y > 24, 5000, "the error state above the heading")
            compare(view.count, 0)
            compare(findChild(view.footerItem, "collectionsPlaceholders").children.length, 1)
        }
    }
}
