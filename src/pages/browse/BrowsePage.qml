// Qt 6.4: not "pragma ComponentBehavior: Bound": the grid's list view makes
// the head given to it in a context of its own, where a bound component is
// not made at all.
// qmllint disable unqualified
import QtQuick
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Browse

// A server-filtered list of titles: the heading with the number of results,
// the filter bar pinned under it on the movies and series pages, and the
// paged poster grid. Every filter change starts the list again.
Item {
    id: page

    property string title: ""
    property var params: ({})
    property bool showFilters: false

    // Made once the route's values are set; destroyed with the page.
    property BrowsePageState browse: null
    readonly property PagedList list: browse ? browse.list : null
    // The filter header's place in the grid's head.
    property Item headerSlot: null

    Component.onCompleted: page.browse = BrowsePages.browse(page, page.title, page.params, page.showFilters)

    PostGridView {
        id: grid
        objectName: "browseGrid"
        anchors.fill: parent
        list: page.list
        onLoadMore: if (page.list) page.list.requestNext()

        head: Column {
            PageHead {
                width: parent.width
                title: page.title
                subtitle: page.list && page.list.total !== undefined
                          ? Furniture.formatCount(page.list.total) + " عنوان" : ""
            }
            // The filter header's place in the content; the header itself
            // stays on top of the view once the heading has scrolled away.
            Item {
                id: slot
                visible: page.showFilters
                width: parent.width
                implicitHeight: page.showFilters ? 76 : 0
                Component.onCompleted: page.headerSlot = slot
            }
        }
    }

    Rectangle {
        id: filterHeader
        objectName: "filterHeader"
        visible: page.showFilters
        readonly property real naturalY: {
            grid.view.contentY
            grid.view.originY
            const slot = page.headerSlot
            return slot ? slot.mapToItem(page, 0, 0).y : 0
        }
        readonly property bool overlapping: naturalY < 0
        // The scroll bar stays free on whichever edge it is (the page's own
        // 32 px padding holds no content there).
        x: 12
        width: parent.width - 24
        y: Math.max(0, naturalY)
        height: 76
        color: Qt.rgba(Theme.colors.background.r, Theme.colors.background.g, Theme.colors.background.b,
                       overlapping ? 0.96 : 1)

        FilterBar {
            objectName: "filterBar"
            filters: page.browse
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -10
        }
    }
}
