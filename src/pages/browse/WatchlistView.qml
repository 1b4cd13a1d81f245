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

    PagedScrollView {
        anchors.fill: parent
        onLoadMore: if (view.list) view.list.requestNext()

        PageHead {
            title: "ذخیره‌ها"
            subtitle: view.list && view.list.total !== undefined && view.list.total > 0
                      ? Furniture.formatCount(view.list.total) + " عنوان" : ""
        }
        PostGridSliver {
            objectName: "watchlistGrid"
            list: view.list
            removeAction: function (postId) { if (view.watch) view.watch.remove(postId) }
        }
    }
}
