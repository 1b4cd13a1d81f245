// Qt 6.4: not "pragma ComponentBehavior: Bound", since the list view makes
// its header and footer in a context of its own, where a bound component is
// not made at all (the page would show no head). The delegate takes what it
// shows as required properties; the header and the footer read this file's
// ids as an unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// A page that is a paged poster grid: one list view, the page's own scroll
// view. Its header is the page's head (`head`, a component of the page: the
// heading, the filters) with the grid's empty state when nothing came and
// its error state when the first page failed (whose retry starts the list
// anew); its delegates are the rows of posters, one PosterRow per model row
// of PostGridModel.rows; its footer holds the placeholder cells while a
// page loads (6 after the posts, 18 before the first page), the retry
// button when a later page failed (it asks for that page again) and the
// page's end. Columns of at least 150 px with 16 px between them and 22 px
// between rows, 32 px at the sides, 24 above and 48 below.
//
// Only the rows near the screen are made, and the list view reuses them as
// the page scrolls (a GridView reuses none of its cells in Qt 6.4, so the
// grid is a list of rows). Less than 700 px of content below the visible
// part asks for the next page (loadMore): after a scroll, and also when the
// content or the view changes size without one (a first page that does not
// fill the window). Pages connect it to the list's requestNext, which
// ignores calls while a page loads and after a failure.
Item {
    id: grid

    // The PagedList of posts (a PostList).
    property var list: null
    // Called with the post's id by a card's remove button; null shows none.
    property var removeAction: null
    // What stands above the posts: made in the list view's header, as wide
    // as the page's column.
    property Component head: null

    readonly property alias view: scroll
    readonly property alias model: gridCells
    readonly property int columns: gridCells.columns
    readonly property real tileWidth: gridCells.tileWidth
    readonly property real cellHeight: gridCells.cellHeight
    readonly property real rowStride: gridCells.cellHeight + GridRules.rowGap

    signal loadMore()

    // Asks for more when the end is near, once per turn of the event loop
    // however many changes came.
    function checkNearEnd() {
        nearEndCheck.restart()
    }
    function checkNow() {
        if (GridRules.nearEnd(scroll.contentHeight, scroll.contentY - scroll.originY, scroll.height))
            grid.loadMore()
    }

    PostGridModel {
        id: gridCells
        list: grid.list
        width: Math.max(0, scroll.width - 64)
        removable: typeof grid.removeAction === "function"
        onStateChanged: grid.checkNearEnd()
        onRemoveRequested: postId => {
            const act = grid.removeAction
            if (typeof act === "function")
                act(postId)
        }
    }

    Timer {
        id: nearEndCheck
        interval: 0
        onTriggered: grid.checkNow()
    }

    ListView {
        id: scroll
        objectName: "posterGrid"
        anchors.fill: parent

        // The view keeps its rows when the page's direction changes (a list
        // view makes them all again then, at estimated places): its own
        // direction stays left to right, and its header, rows, footer and
        // scroll bar take the page's.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: false
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        cacheBuffer: 600
        reuseItems: true
        spacing: GridRules.rowGap
        T.ScrollBar.vertical: AppScrollBar {
            LayoutMirroring.enabled: grid.LayoutMirroring.enabled
        }
        // Empty and failed lists have no rows.
        model: gridCells.rows

        onContentYChanged: grid.checkNearEnd()
        onContentHeightChanged: grid.checkNearEnd()
        onOriginYChanged: grid.checkNearEnd()
        onHeightChanged: grid.checkNearEnd()
        Component.onCompleted: grid.checkNearEnd()

        // The page's scroll view: the shell's scroll keys move it, and a
        // notch of the wheel moves it by a fixed step.
        readonly property bool pageScroll: true
        WheelStep {
            target: scroll
        }
        // Tab goes row by row through the whole grid, and what it reaches
        // comes into view.
        ListTab {
            view: scroll
        }
        FocusReveal {
            target: scroll
        }

        header: Item {
            LayoutMirroring.enabled: grid.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll ? scroll.width : 0
            height: headColumn.implicitHeight + 24

            Column {
                id: headColumn
                x: 32
                y: 24
                width: Math.max(0, scroll.width - 64)

                Loader {
                    width: parent.width
                    sourceComponent: grid.head
                }
                EmptyState {
                    objectName: "gridEmpty"
                    // A grid given no list (yet) says nothing.
                    visible: grid.list !== null && gridCells.mode === PostGridModel.Empty
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    text: "چیزی برای نمایش پیدا نشد"
                    image: "assets/img/nodata.png"
                    minHeight: 360
                }
                ErrorRetry {
                    objectName: "gridError"
                    visible: gridCells.mode === PostGridModel.Failed
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    message: "خطا در دریافت اطلاعات"
                    minHeight: 360
                    onRetry: gridCells.restart()
                }
            }
        }

        // A row still incubating when the page goes finishes after the list
        // view: its bindings then find no view.
        delegate: PosterRow {
            LayoutMirroring.enabled: grid.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll ? scroll.width : 0
            inset: 32
            gridModel: gridCells
        }

        footer: Item {
            id: foot
            LayoutMirroring.enabled: grid.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll ? scroll.width : 0
            // Placeholders after posts keep the rows' gap above them.
            readonly property real placeholdersTop: gridCells.itemCount > 0 && gridCells.placeholders > 0 ? GridRules.rowGap : 0
            readonly property int placeholderRows: Math.ceil(gridCells.placeholders / Math.max(1, gridCells.columns))
            readonly property real placeholdersHeight: placeholderRows > 0
                ? placeholderRows * gridCells.cellHeight + (placeholderRows - 1) * GridRules.rowGap : 0
            readonly property bool showsRetry: gridCells.mode === PostGridModel.Cells && gridCells.showsRetry
            height: placeholdersTop + placeholdersHeight + (showsRetry ? 24 + 40 : 0) + 48

            Grid {
                objectName: "gridPlaceholders"
                x: 32
                y: foot.placeholdersTop
                width: Math.max(0, scroll.width - 64)
                columns: Math.max(1, gridCells.columns)
                columnSpacing: GridRules.columnGap
                rowSpacing: GridRules.rowGap

                Repeater {
                    model: gridCells.mode === PostGridModel.Cells ? gridCells.placeholders : 0

                    Item {
                        width: gridCells.tileWidth
                        height: gridCells.cellHeight

                        PosterCardSkeleton {
                            width: parent.width
                        }
                    }
                }
            }

            Btn {
                objectName: "pageRetry"
                visible: foot.showsRetry
                y: foot.placeholdersTop + foot.placeholdersHeight + 24
                anchors.horizontalCenter: parent.horizontalCenter
                kind: BtnKind.Ghost
                label: "تلاش مجدد"
                icon: Icons.Refresh
                action: function () { gridCells.retryPage() }
            }
        }
    }
}
