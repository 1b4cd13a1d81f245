pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Title

// The title's comments: the form of a new comment, the paged list with its
// loading, failed and empty states, each comment with its replies, and the
// button for the next page. At most 860 px wide.
// Only the comments in sight of the scrolling page have views; each
// comment's state stays in CommentsState, so a comment scrolled away comes
// back as it was.
Item {
    id: section

    property int postId: 0
    // The scrolling page the section lies in, found among the parents;
    // without one the list makes a view for every comment.
    property Flickable scrollView: null

    implicitHeight: column.implicitHeight

    Component.onCompleted: {
        for (let p = parent; p; p = p.parent) {
            if (p instanceof Flickable) {
                section.scrollView = p
                break
            }
        }
    }

    ColumnLayout {
        id: column
        // At the start edge (mirrored to the right).
        anchors.left: parent.left
        width: Math.min(parent.width, 860)
        spacing: 14

        // Made over the next frames, so that making the section does not
        // wait for the form's fields; the comments below move down once.
        Loader {
            id: newComment
            Layout.fillWidth: true
            asynchronous: true
            source: "CommentForm.qml"
            onLoaded: {
                const form = newComment.item as CommentForm
                form.postId = Qt.binding(() => section.postId)
                form.posted.connect(() => comments.reload())
            }
        }

        Spinner {
            objectName: "commentsSpinner"
            visible: comments.list.initialLoading
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.bottomMargin: 16
        }

        Text {
            objectName: "commentsError"
            visible: comments.list.hasError && comments.list.count === 0 && !comments.list.loading
            Layout.fillWidth: true
            text: Rtl.text("خطا در دریافت نظرات")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            font.family: Theme.textFamily
            color: Theme.colors.textMuted
        }

        Text {
            objectName: "commentsEmpty"
            visible: !comments.list.loading && !comments.list.hasError && comments.list.count === 0
            Layout.fillWidth: true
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
            visible: comments.list.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: list.contentHeight

            // Where the list's top lies in the page's content; read again
            // whenever the page scrolls or changes height.
            readonly property real topInPage: {
                const page = section.scrollView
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
            readonly property real offset: section.scrollView
                                           ? Math.max(0, section.scrollView.contentY - listArea.topInPage) : 0
            onOffsetChanged: list.place("scroll")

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
                                 section.scrollView ? Math.min(list.contentHeight, section.scrollView.height)
                                                    : list.contentHeight)

                // The list's start in the page is its origin, so that its
                // first comment stands at the top of the area and its last
                // at the bottom: the position is the origin plus the offset.
                // The origin is an estimate from the views made (their
                // average height times the comments before them), and it
                // changes as views come and go; placed after it at once, the
                // view would show other comments, whose heights change the
                // estimate again, with no end. So the view is placed after
                // its origin only where that holds still: at the list's start
                // (no estimate before the first comment), at its end (the
                // page's own end follows the list's height), and on a jump
                // of the page past a screenful (a wholly new view). In
                // between, the page's scroll moves the view by as much as it
                // moved, and half of that at most closes the gap to the
                // origin; a change of the origin alone moves nothing.
                property bool placing: false
                property real placedOffset: 0
                // Placings after the origin since the page last moved: at
                // the list's end the estimate may take a few to settle; past
                // 16 the view stays where it is, so that the page rests.
                property int settles: 0
                // The view reaches the list's start or its end. Read in
                // place: a binding may not have followed the offset yet.
                function atEdge(offset) {
                    return offset <= 0 || offset + list.height >= list.contentHeight
                }
                // why: "scroll" (the page moved), "origin" (the estimate or
                // the view's own position changed), "reset" (other comments).
                function place(why) {
                    if (list.placing)
                        return
                    const offset = listArea.offset
                    const moved = offset - list.placedOffset
                    let target
                    if (why === "origin") {
                        if (!list.atEdge(offset) || list.settles >= 16)
                            return
                        ++list.settles
                        target = list.originY + offset
                    } else if (why === "reset" || list.atEdge(offset) || Math.abs(moved) >= list.height) {
                        list.settles = 0
                        target = list.originY + offset
                    } else {
                        list.settles = 0
                        const gap = list.originY + list.placedOffset - list.contentY
                        const half = Math.abs(moved) / 2
                        target = list.contentY + moved + Math.max(-half, Math.min(half, gap))
                    }
                    list.placing = true
                    list.placedOffset = offset
                    // Making views while the position is set can move the
                    // origin at once; at the edges the position follows it.
                    for (let i = 0; i < 4 && list.contentY !== target; ++i) {
                        list.contentY = target
                        if (!list.atEdge(offset))
                            break
                        target = list.originY + offset
                    }
                    list.placing = false
                }
                onOriginYChanged: list.place("origin")
                // The list view moving itself (back within its bounds, or
                // to its start when the comments change).
                onContentYChanged: if (!list.placing) list.place("origin")
                onCountChanged: list.place("reset")
                onWidthChanged: list.settles = 0
                Component.onCompleted: list.place("reset")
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
                bottomMargin: section.scrollView ? section.scrollView.height : 0
                model: comments.list

                // Tab goes comment by comment through the whole list, the
                // page scrolling to each.
                ListTab {
                    view: list
                }

                delegate: CommentItem {
                    id: row
                    required property int index

                    objectName: "comment"
                    width: list.width
                    LayoutMirroring.enabled: listArea.LayoutMirroring.enabled
                    LayoutMirroring.childrenInherit: true
                    commentState: comments.stateAt(row.index)
                    postId: section.postId
                    // A reused view may come back at the row it had, with
                    // another comment there after a reload.
                    ListView.onReused: row.commentState = Qt.binding(() => comments.stateAt(row.index))
                }
            }
        }

        Btn {
            objectName: "commentsMore"
            visible: comments.list.hasMore && comments.list.count > 0
            Layout.alignment: Qt.AlignLeading
            kind: BtnKind.Ghost
            label: comments.moreLabel
            action: comments.list.loading ? null : function () { comments.more() }
        }
    }

    // Last, so that the views above, which read it, go before it when the
    // section is torn down.
    CommentsState {
        id: comments
        postId: section.postId
    }
}
