pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Title

// The comments section's views (CommentsSection makes them over a few
// frames): the form of a new comment, the loading, failed and empty states,
// the list and the button for the next page.
// A positioner, not a layout: nothing here stretches, and a layout would
// go over the list's height on every change of it.
Column {
    id: column

    // The section's comments: its state, kept by the section.
    required property CommentsState comments
    property int postId: 0
    // The scrolling page the section lies in; without one the list makes a
    // view for every comment.
    property Flickable scrollView: null

    spacing: 14

    CommentForm {
        width: column.width
        postId: column.postId
        onPosted: column.comments.reload()
    }

    Item {
        visible: column.comments.list.initialLoading
        width: column.width
        height: spinner.height + 32

        Spinner {
            id: spinner
            objectName: "commentsSpinner"
            anchors.centerIn: parent
        }
    }

    Text {
        objectName: "commentsError"
        visible: column.comments.list.hasError && column.comments.list.count === 0 && !column.comments.list.loading
        width: column.width
        text: Rtl.text("خطا در دریافت نظرات")
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 13
        font.family: Theme.textFamily
        color: Theme.colors.textMuted
    }

    Text {
        objectName: "commentsEmpty"
        visible: !column.comments.list.loading && !column.comments.list.hasError && column.comments.list.count === 0
        width: column.width
        text: Rtl.text("هنوز نظری ثبت نشده است.")
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 13
        font.family: Theme.textFamily
        color: Theme.colors.textMuted
    }

    // The list takes the height of all its comments in the page, but
    // only those in the page's visible part (and a little around it)
    // have views: a list view no taller than that part, moved along with
    // the page's scroll, its views reused.
    Item {
        id: listArea
        objectName: "commentsList"
        visible: column.comments.list.count > 0
        width: column.width
        height: list.contentHeight

        // Where the list's top lies in the page's content; read again
        // whenever the page scrolls or changes height.
        readonly property real topInPage: {
            const page = column.scrollView
            if (!page)
                return 0
            page.contentY
            page.contentHeight
            page.width
            column.y
            return listArea.mapToItem(page.contentItem, 0, 0).y
        }
        // How far the page's visible part reaches into the list. A
        // comment lies in the page at its place in the list whatever the
        // offset, which only chooses the comments that get views; it
        // does not follow the list's height, which changes as views are
        // made.
        readonly property real offset: column.scrollView
                                       ? Math.max(0, column.scrollView.contentY - listArea.topInPage) : 0
        onOffsetChanged: list.place()

        ListView {
            id: list
            y: listArea.offset
            width: listArea.width
            // The view keeps its delegates when the page's direction
            // changes (a list view makes them all again then, at
            // estimated places); they take the direction from the
            // section instead.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: false
            // At least a pixel, so that a first view is made and the
            // comments' height becomes known; without a scrolling page
            // as tall as every comment.
            height: Math.max(list.count > 0 ? 1 : 0,
                             column.scrollView ? Math.min(list.contentHeight, column.scrollView.height)
                                                : list.contentHeight)
            // Placed from handlers: making views moves the origin while the
            // position is being set, which a binding would take for a loop.
            property bool placing: false
            function place() {
                if (list.placing)
                    return
                list.placing = true
                for (let i = 0; i < 4 && list.contentY !== list.originY + listArea.offset; ++i)
                    list.contentY = list.originY + listArea.offset
                list.placing = false
            }
            onOriginYChanged: list.place()
            Component.onCompleted: list.place()
            interactive: false
            // No views made ahead past the visible part: those come in
            // asynchronously, a few frames later, and each one that comes
            // in changes the estimate of the comments not yet seen, so
            // the list's height, and what lies under it, would move while
            // the page stands still.
            cacheBuffer: 0
            reuseItems: true
            spacing: 14
            // Room past the last comment as tall as the page's visible
            // part: at the very end of the page the view shows past its
            // last comment, and without the room it would pull itself
            // back, so that its last comments stood lower than their
            // place in the page.
            bottomMargin: column.scrollView ? column.scrollView.height : 0
            model: column.comments.list

            delegate: CommentItem {
                id: row
                required property int index

                objectName: "comment"
                width: list.width
                LayoutMirroring.enabled: listArea.LayoutMirroring.enabled
                LayoutMirroring.childrenInherit: true
                commentState: column.comments.stateAt(row.index)
                postId: column.postId
                // A reused view may come back at the row it had, with
                // another comment there after a reload.
                ListView.onReused: row.commentState = Qt.binding(() => column.comments.stateAt(row.index))
            }
        }
    }

    // Made while there is a next page.
    Repeater {
        model: column.comments.list.hasMore && column.comments.list.count > 0 ? 1 : 0

        Btn {
            objectName: "commentsMore"
            // At the start edge.
            anchors.left: parent?.left
            kind: BtnKind.Ghost
            label: column.comments.moreLabel
            action: column.comments.list.loading ? null : function () { column.comments.more() }
        }
    }
}
