import QtQuick
import Velmora.Ui

// The poster grid of a paged list of posts, as a section of a
// PagedScrollView (or any vertical Flickable above it). Columns of at least
// 150 px with 16 px between them and 22 px between rows; placeholder cells
// while a page loads; the empty state when nothing came; the error state
// when the first page failed (its retry starts the list anew), and a retry
// button under the cells when a later page failed (it asks for that page
// again).
//
// Only the rows in view (and one above and below) exist, and they are
// recycled as the page scrolls: no cell is made for a post that comes into
// view. A PagedList's rows and flags reach the view through PostGridModel.
Item {
    id: sliver

    // The PagedList of posts (a PostList).
    property var list: null
    // Called with the post's id by a card's remove button; null shows none.
    property var removeAction: null

    readonly property int columns: cells.columns
    readonly property real tileWidth: cells.tileWidth
    readonly property real cellHeight: cells.cellHeight
    readonly property real gridHeight: cells.gridHeight
    readonly property alias model: cells
    readonly property alias grid: rowsLayer

    // The scroll view the grid follows, found among the parents.
    property Flickable scrollView: null
    property PagedScrollView pagedView: null

    implicitHeight: cells.mode === PostGridModel.Cells ? gridHeight + (cells.showsRetry ? 24 + 40 : 0)
                  : cells.mode === PostGridModel.Empty ? empty.implicitHeight : failed.implicitHeight

    Component.onCompleted: {
        for (let p = parent; p; p = p.parent) {
            if (!scrollView && p instanceof Flickable)
                scrollView = p
            if (p instanceof PagedScrollView) {
                pagedView = p
                break
            }
        }
    }

    PostGridModel {
        id: cells
        list: sliver.list
        width: sliver.width
        removable: typeof sliver.removeAction === "function"
        onStateChanged: if (sliver.pagedView) sliver.pagedView.checkNearEnd()
        onRemoveRequested: postId => {
            const act = sliver.removeAction
            if (typeof act === "function")
                act(postId)
        }
    }

    // Where the sliver starts in the scroll view's content, and which part
    // of it is visible.
    readonly property real scrollTop: {
        if (!scrollView)
            return 0
        scrollView.contentY
        y
        height
        return sliver.mapToItem(scrollView.contentItem, 0, 0).y
    }
    readonly property real viewportHeight: scrollView ? scrollView.height : gridHeight
    readonly property real visibleTop: scrollView ? Math.max(0, scrollView.contentY - scrollTop) : 0

    // The rows of cells exist only for the visible part and a row above and
    // below it; as the page scrolls, the row that leaves at one end comes
    // back at the other with the next row's posts (its cells are recycled,
    // never made anew).
    readonly property real rowStride: cellHeight + GridRules.rowGap
    readonly property int slotCount: rowStride > 0
                                     ? Math.min(cells.rowCount, Math.ceil(viewportHeight / rowStride) + 3) : 0
    readonly property int firstRow: rowStride > 0 ? Math.max(0, Math.floor(visibleTop / rowStride) - 1) : 0

    Item {
        id: rowsLayer
        objectName: "posterGrid"
        visible: cells.mode === PostGridModel.Cells
        width: sliver.width
        height: sliver.gridHeight

        Repeater {
            id: slots
            model: sliver.slotCount

            onItemAdded: (index, item) => {
                const slot = item
                slot.gridModel = cells
                slot.width = Qt.binding(() => sliver.width)
                slot.row = Qt.binding(() => {
                    const n = sliver.slotCount
                    const first = sliver.firstRow
                    return first + (((index - first) % n) + n) % n
                })
                slot.y = Qt.binding(() => slot.row * sliver.rowStride)
            }

            PosterRow {}
        }
    }

    Btn {
        objectName: "pageRetry"
        visible: cells.mode === PostGridModel.Cells && cells.showsRetry
        y: sliver.gridHeight + 24
        anchors.horizontalCenter: parent.horizontalCenter
        kind: BtnKind.Ghost
        label: "تلاش مجدد"
        icon: Icons.Refresh
        action: function () { cells.retryPage() }
    }

    EmptyState {
        id: empty
        objectName: "gridEmpty"
        visible: cells.mode === PostGridModel.Empty
        width: sliver.width
        text: "چیزی برای نمایش پیدا نشد"
        image: "assets/img/nodata.png"
        minHeight: 360
    }

    ErrorRetry {
        id: failed
        objectName: "gridError"
        visible: cells.mode === PostGridModel.Failed
        width: sliver.width
        message: "خطا در دریافت اطلاعات"
        minHeight: 360
        onRetry: cells.restart()
    }
}
