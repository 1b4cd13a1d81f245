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

    Component.onCompleted: page.browse = BrowsePages.browse(page, page.title, page.params, page.showFilters)

    PagedScrollView {
        id: scroll
        anchors.fill: parent
        onLoadMore: if (page.list) page.list.requestNext()

        PageHead {
            title: page.title
            subtitle: page.list && page.list.total !== undefined
                      ? Furniture.formatCount(page.list.total) + " عنوان" : ""
        }
        // The filter header's place in the content; the header itself stays
        // on top of the view once the heading has scrolled away.
        Item {
            id: headerSlot
            visible: page.showFilters
            implicitHeight: page.showFilters ? 76 : 0
        }
        PostGridSliver {
            objectName: "browseGrid"
            list: page.list
        }
    }

    Rectangle {
        id: filterHeader
        objectName: "filterHeader"
        visible: page.showFilters
        readonly property real naturalY: 24 + headerSlot.y - scroll.contentY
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
