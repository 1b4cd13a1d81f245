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
// Only the cells in view (and a margin) exist: the grid view inside is as
// tall as the scroll view's visible part and follows its scroll, and cells
// that leave are recycled for those that come.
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
    readonly property alias grid: grid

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
    readonly property real viewportHeight: scrollView ? Math.min(gridHeight, scrollView.height) : gridHeight
    readonly property real visibleTop: scrollView
                                       ? Math.max(0, Math.min(scrollView.contentY - scrollTop, gridHeight - viewportHeight))
                                       : 0

    onVisibleTopChanged: follow()
    function follow() {
        if (grid.contentY !== visibleTop)
            grid.contentY = visibleTop
    }

    GridView {
        id: grid
        objectName: "posterGrid"
        visible: cells.mode === PostGridModel.Cells
        // One column gap more than the sliver, so that every cell (tile and
        // gap) is the same width; a hair of slack keeps the last column.
        width: sliver.width + GridRules.columnGap + 0.01
        y: sliver.visibleTop
        height: sliver.viewportHeight
        // Follows the page's scroll (set again whenever the view moves it).
        onContentYChanged: sliver.follow()
        interactive: false
        cellWidth: sliver.tileWidth + GridRules.columnGap
        cellHeight: sliver.cellHeight + GridRules.rowGap
        reuseItems: true
        cacheBuffer: Math.round(sliver.cellHeight)
        model: cells

        // The cells read only their roles and their view, so that they
        // stand on their own when recycled.
        delegate: Item {
            id: cell

            required property int index
            required property bool placeholder
            required property real postId
            required property string postTitle
            required property string movieName
            required property string shortTitle
            required property string thumbnail
            required property string imdbScore
            required property bool hasScore
            required property string year
            required property string genre
            required property string update
            required property bool dubbed
            required property bool subtitle
            readonly property var gridModel: GridView.view ? GridView.view.model : null

            width: cell.gridModel ? cell.gridModel.tileWidth : 0
            height: cell.gridModel ? cell.gridModel.cellHeight : 0

            GridView.onPooled: card.forget()

            PosterCard {
                id: card
                width: cell.width
                height: cell.height
                visible: !cell.placeholder
                postId: cell.postId
                postTitle: cell.postTitle
                movieName: cell.movieName
                shortTitle: cell.shortTitle
                thumbnail: cell.placeholder ? "" : cell.thumbnail
                imdbScore: cell.imdbScore
                hasScore: cell.hasScore
                year: cell.year
                genre: cell.genre
                update: cell.update
                dubbed: cell.dubbed
                subtitle: cell.subtitle
                removeAction: cell.gridModel && cell.gridModel.removable
                              ? function () { cell.gridModel.requestRemove(cell.postId) } : null
            }
            Loader {
                active: cell.placeholder
                width: cell.width
                sourceComponent: PosterCardSkeleton {}
            }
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
