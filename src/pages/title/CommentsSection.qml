pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Title

// The title's comments: the form of a new comment, the paged list with its
// loading, failed and empty states, each comment with its replies, and the
// button for the next page. At most 860 px wide.
Item {
    id: section

    property int postId: 0

    implicitHeight: column.implicitHeight

    CommentsState {
        id: comments
        postId: section.postId
    }

    ColumnLayout {
        id: column
        // At the start edge (mirrored to the right).
        anchors.left: parent.left
        width: Math.min(parent.width, 860)
        spacing: 14

        CommentForm {
            Layout.fillWidth: true
            postId: section.postId
            onPosted: comments.reload()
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

        Repeater {
            model: comments.list

            CommentItem {
                required property var item

                Layout.fillWidth: true
                source: item
                postId: section.postId
                onListStale: comments.reload()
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
}
