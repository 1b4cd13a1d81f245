// Qt 6.4: not "pragma ComponentBehavior: Bound": the grid's list view makes
// the head given to it in a context of its own, where a bound component is
// not made at all.
// qmllint disable unqualified
import QtQuick
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Browse

// The watch list's grid: each card carries the remove button, which takes
// the title off the list without a confirmation.
Item {
    id: view

    property WatchlistState watch: null
    readonly property PagedList list: watch ? watch.list : null

    Component.onCompleted: view.watch = BrowsePages.watchlist(view)

    PostGridView {
        objectName: "watchlistGrid"
        anchors.fill: parent
        list: view.list
        removeAction: function (postId) { if (view.watch) view.watch.remove(postId) }
        onLoadMore: if (view.list) view.list.requestNext()

        head: PageHead {
            title: "ذخیره‌ها"
            subtitle: view.list && view.list.total !== undefined && view.list.total > 0
                      ? Furniture.formatCount(view.list.total) + " عنوان" : ""
        }
    }
}
