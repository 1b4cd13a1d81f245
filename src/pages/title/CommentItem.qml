pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Title

// One comment: the avatar, the author with the staff badge and the time,
// the text (covered while it is an unrevealed spoiler), the actions, the
// reply form (made when it is opened) and the replies, each drawn by this
// same file inside the comment's column at every depth. A top-level comment
// is a card; a reply has only a line along its top.
Item {
    id: commentItem

    // The comment's state, kept by the list (CommentsState.stateAt) or by
    // the parent comment; without one, the item reads `source` itself.
    property CommentItemState commentState: null
    // The comment's raw object, for an item without a state.
    property var source: null
    property int postId: 0
    property bool nested: false
    property int depth: 0

    // A change the service took (of an item reading its own source): the
    // list reloads.
    signal listStale()

    readonly property CommentItemState shown: commentItem.commentState ? commentItem.commentState : ownState

    implicitHeight: card.implicitHeight

    CommentItemState {
        id: ownState
        depth: commentItem.depth
        source: commentItem.commentState ? null : commentItem.source
        onListStale: commentItem.listStale()
    }

    Rectangle {
        id: card
        width: parent.width
        implicitHeight: row.implicitHeight + (commentItem.nested ? 12 : 32)
        color: commentItem.nested ? "transparent" : Theme.colors.surface
        border.width: commentItem.nested ? 0 : 1
        border.color: Theme.colors.border
        radius: commentItem.nested ? 0 : 14

        Rectangle {
            visible: commentItem.nested
            width: parent.width
            height: 1
            color: Theme.colors.border
        }

        RowLayout {
            id: row
            x: commentItem.nested ? 0 : 16
            y: commentItem.nested ? 12 : 16
            width: parent.width - 2 * x
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 18
                color: Theme.colors.raised
                clip: true

                NetPicture {
                    anchors.fill: parent
                    url: commentItem.shown.gravatar
                    radius: 18
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        text: commentItem.shown.author
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.maximumWidth: row.width * 0.5
                        font.pixelSize: 13
                        font.bold: true
                        font.family: Theme.textFamily
                        color: Theme.colors.text
                    }
                    Rectangle {
                        objectName: "staffBadge"
                        visible: commentItem.shown.staff
                        implicitWidth: staffText.implicitWidth + 14
                        implicitHeight: 20
                        radius: 10
                        color: Theme.brandFill

                        Text {
                            id: staffText
                            anchors.centerIn: parent
                            text: Rtl.text("پشتیبانی")
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.family: Theme.textFamily
                            color: "white"
                        }
                    }
                    Text {
                        visible: commentItem.shown.timeText !== ""
                        text: Rtl.text(commentItem.shown.timeText)
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.family: Theme.textFamily
                        color: Theme.colors.textDim
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }

                SpoilerGlass {
                    objectName: "spoilerGlass"
                    visible: commentItem.shown.covered
                    Layout.fillWidth: true
                    text: commentItem.shown.content
                    onTapped: commentItem.shown.reveal()
                }

                TextEdit {
                    id: body
                    objectName: "commentContent"
                    visible: !commentItem.shown.covered
                    Layout.fillWidth: true
                    // "@name " of a reply in orange, then the content, on one
                    // line of plain text that the state writes.
                    function rewrite() { commentItem.shown.writeBody(body.textDocument, Theme.colors.orangeText) }
                    Component.onCompleted: rewrite()
                    Connections {
                        target: commentItem.shown
                        function onCommentChanged() { body.rewrite() }
                    }
                    Connections {
                        target: commentItem
                        function onShownChanged() { body.rewrite() }
                    }
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 13
                    font.family: Theme.textFamily
                    color: Theme.colors.text
                    selectionColor: Theme.selection
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 10

                    VoteButton {
                        objectName: "likeButton"
                        icon: Icons.ThumbsUp
                        label: commentItem.shown.likesLabel
                        tooltip: "موافقم"
                        active: commentItem.shown.myVote === "like"
                        enabledAction: !commentItem.shown.voting
                        onTapped: commentItem.shown.vote("like")
                    }
                    VoteButton {
                        objectName: "dislikeButton"
                        icon: Icons.ThumbsDown
                        label: commentItem.shown.dislikesLabel
                        tooltip: "مخالفم"
                        active: commentItem.shown.myVote === "dislike"
                        enabledAction: !commentItem.shown.voting
                        onTapped: commentItem.shown.vote("dislike")
                    }
                    VoteButton {
                        objectName: "replyButton"
                        icon: Icons.Reply
                        label: "پاسخ"
                        onTapped: commentItem.shown.toggleReplying()
                    }
                    VoteButton {
                        objectName: "deleteButton"
                        visible: commentItem.shown.canDelete
                        icon: Icons.Trash
                        label: "حذف"
                        danger: true
                        enabledAction: !commentItem.shown.removing
                        onTapped: commentItem.shown.remove()
                    }
                }

                // Made when the reply is opened, gone when it closes.
                Loader {
                    id: replyForm
                    objectName: "replyForm"
                    active: commentItem.shown.replying
                    visible: active
                    Layout.fillWidth: true
                    source: "CommentForm.qml"
                    onLoaded: {
                        const form = replyForm.item as CommentForm
                        form.postId = Qt.binding(() => commentItem.postId)
                        form.replyId = Qt.binding(() => commentItem.shown.commentId)
                        form.replyAuthor = Qt.binding(() => commentItem.shown.author)
                        form.cancellable = true
                        form.cancelled.connect(() => { commentItem.shown.replying = false })
                        form.posted.connect(() => commentItem.shown.listStale())
                        form.focusText()
                    }
                }

                Repeater {
                    model: commentItem.shown.replyStates

                    Loader {
                        id: reply

                        required property var modelData

                        Layout.fillWidth: true
                        Component.onCompleted: setSource(Qt.resolvedUrl("CommentItem.qml"), {
                            commentState: reply.modelData,
                            postId: commentItem.postId,
                            nested: true,
                            depth: commentItem.depth + 1
                        })
                    }
                }
            }
        }
    }
}
