// Qt 6.4: not "pragma ComponentBehavior: Bound": a list view creates its
// header and footer in a context of its own, where a bound component is not
// created at all (the list would show no header). Its components read this
// file's ids as an unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Pages.Title

// The title's comments as the page's own scroller, one list view: its
// header holds what the page shows above the comments (`head`), the
// comments' heading, the form of a new comment and the list's loading,
// failed and empty states; its rows are the top-level comments, each with
// its replies; its footer the button for the next page. The comments'
// column is at most 860 px wide, at the start edge, 32 px in from the side.
// Only the rows in sight (and a little around) have delegates, pooled as the
// list scrolls; each comment's state stays in CommentsState and comes to
// its row as the model's "commentState", so a comment scrolled away comes
// back as it was.
ListView {
    id: list
    objectName: "commentsList"

    property real postId: 0
    // What the page shows above the comments, created at the top of the header.
    property Component head: null
    readonly property CommentsState comments: commentsState

    // The page's direction. The list view itself is not mirrored: it
    // creates every delegate again, at its top, when its direction changes; its
    // header, rows and footer take the page's direction instead.
    readonly property bool mirrored: parent ? parent.LayoutMirroring.enabled : false
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: false

    readonly property real columnWidth: Math.max(0, Math.min(860, width - 64))

    boundsBehavior: Flickable.StopAtBounds
    clip: true
    cacheBuffer: 600
    reuseItems: true
    spacing: 14
    model: commentsState.rows
    T.ScrollBar.vertical: AppScrollBar {
        LayoutMirroring.enabled: list.mirrored
    }

    // The page's scroll view: the shell's scroll keys move it, and a notch
    // of the wheel moves it by a fixed step.
    readonly property bool pageScroll: true
    WheelStep {
        target: list
    }
    // Tab goes comment by comment through the whole list, and what it
    // reaches comes into view.
    ListTab {
        view: list
    }
    FocusReveal {
        target: list
    }

    // A reload after a change (a new comment, a reply, a deletion) keeps the
    // user's place: the thread the change was made in, or the header (the
    // form of a new comment), stays where it stood in the view.
    // The rows from before the reload stay until the new ones come in their
    // place (CommentRows), so the view has nothing to follow in between.
    property int keptRow: -1
    property real keptOffset: 0

    function keepPlace(row) {
        const item = row >= 0 ? list.itemAtIndex(row) : null
        list.keptRow = item ? row : -1
        const kept = item ? item : list.headerItem
        list.keptOffset = kept ? kept.y - list.contentY : 0
    }
    function restorePlace(row) {
        list.forceLayout()
        let kept = list.headerItem
        if (row >= 0 && list.keptRow >= 0) {
            list.positionViewAtIndex(row, ListView.Beginning)
            kept = list.itemAtIndex(row)
        }
        if (!kept)
            return
        const top = list.originY
        const end = Math.max(top, list.originY + list.contentHeight - list.height)
        list.contentY = Math.max(top, Math.min(end, kept.y - list.keptOffset))
    }

    Connections {
        target: commentsState
        function onAboutToReload(row) { list.keepPlace(row) }
        function onReloaded(row) { list.restorePlace(row) }
    }

    header: Item {
        width: list.width
        height: headColumn.height + (commentsState.rows.count > 0 ? list.spacing : 0)
        LayoutMirroring.enabled: list.mirrored
        LayoutMirroring.childrenInherit: true

        Column {
            id: headColumn
            width: parent.width
            spacing: 32

            Loader {
                width: parent.width
                active: list.head !== null
                visible: active
                sourceComponent: list.head
            }

            Column {
                width: parent.width
                spacing: 14

                SectionTitle {
                    x: 32
                    width: parent.width - 64
                    title: "نظرات کاربران"
                }

                Item {
                    width: parent.width
                    height: states.height

                    Column {
                        id: states
                        anchors.left: parent.left
                        anchors.leftMargin: 32
                        width: list.columnWidth
                        spacing: 14

                        // Made over the next frames, so that making the list
                        // does not wait for the form's fields.
                        Loader {
                            id: newComment
                            width: parent.width
                            asynchronous: true
                            source: "CommentForm.qml"
                            onLoaded: {
                                const form = newComment.item as CommentForm
                                form.postId = Qt.binding(() => list.postId)
                                form.posted.connect(() => commentsState.reload())
                            }
                        }

                        Item {
                            visible: commentsState.list.loading && commentsState.rows.count === 0
                            width: parent.width
                            height: spinner.height + 32

                            Spinner {
                                id: spinner
                                objectName: "commentsSpinner"
                                anchors.centerIn: parent
                            }
                        }

                        Text {
                            objectName: "commentsError"
                            visible: commentsState.list.hasError && commentsState.rows.count === 0
                                     && !commentsState.list.loading
                            width: parent.width
                            text: Rtl.text("خطا در دریافت نظرات")
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 13
                            font.family: Theme.textFamily
                            color: Theme.colors.textMuted
                        }

                        Text {
                            objectName: "commentsEmpty"
                            visible: !commentsState.list.loading && !commentsState.list.hasError
                                     && commentsState.rows.count === 0
                            width: parent.width
                            text: Rtl.text("هنوز نظری ثبت نشده است.")
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 13
                            font.family: Theme.textFamily
                            color: Theme.colors.textMuted
                        }
                    }
                }
            }
        }
    }

    delegate: Item {
        id: row
        objectName: "comment"
        required property int index
        required property CommentItemState commentState

        width: list.width
        height: card.implicitHeight
        LayoutMirroring.enabled: list.mirrored
        LayoutMirroring.childrenInherit: true

        CommentItem {
            id: card
            anchors.left: parent.left
            anchors.leftMargin: 32
            width: list.columnWidth
            commentState: row.commentState
            postId: list.postId
        }
    }

    footer: Item {
        width: list.width
        height: (more.visible ? list.spacing + more.height : 0) + 48
        LayoutMirroring.enabled: list.mirrored
        LayoutMirroring.childrenInherit: true

        Btn {
            id: more
            objectName: "commentsMore"
            visible: commentsState.list.hasMore && commentsState.rows.count > 0
            y: list.spacing
            anchors.left: parent.left
            anchors.leftMargin: 32
            kind: BtnKind.Ghost
            label: commentsState.moreLabel
            action: commentsState.list.loading ? null : function () { commentsState.more() }
        }
    }

    // Last, so that the items above, which read it, go before it when the
    // list is torn down.
    CommentsState {
        id: commentsState
        postId: list.postId
    }
}
