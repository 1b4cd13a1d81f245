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
        // have views: a list view no taller than that part, which PlacedList
        // moves along with the page's scroll and places, its views reused.
        Item {
            id: listArea
            objectName: "commentsList"
            visible: comments.list.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: placed.listHeight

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

            PlacedList {
                id: placed
                view: list
                page: section.scrollView
                // How far the page's visible part reaches into the list.
                offset: section.scrollView ? Math.max(0, section.scrollView.contentY - listArea.topInPage) : 0
            }

            ListView {
                id: list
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
                                 section.scrollView ? Math.min(placed.listHeight, section.scrollView.height)
                                                    : placed.listHeight)
                interactive: false
                // No views made ahead past the visible part: those come in
                // asynchronously, a few frames later, and each one that comes
                // in changes the list's height while the page stands still.
                cacheBuffer: 0
                reuseItems: true
                spacing: 14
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
