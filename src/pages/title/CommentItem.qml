pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Title

// One comment: the avatar, the author with the staff badge and the time,
// the text (covered while it is an unrevealed spoiler), the actions, the
// reply form and the replies, each drawn by this same file inside the
// comment's column at every depth. A top-level comment is a card; a reply
// has only a line along its top.
Item {
    id: commentItem

    // The comment's raw object.
    property var source: null
    property int postId: 0
    property bool nested: false
    property int depth: 0

    // A change the service took: the list reloads.
    signal listStale()

    implicitHeight: card.implicitHeight

    CommentItemState {
        id: state
        depth: commentItem.depth
        source: commentItem.source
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
                    url: state.gravatar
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
                        text: state.author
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
                        visible: state.staff
                        implicitWidth: staffText.implicitWidth + 14
                        implicitHeight: 20
                        radius: 10
                        color: Theme.brandRed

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
                        visible: state.timeText !== ""
                        text: Rtl.text(state.timeText)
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
                    visible: state.covered
                    Layout.fillWidth: true
                    text: state.content
                    onTapped: state.reveal()
                }

                TextEdit {
                    id: body
                    objectName: "commentContent"
                    visible: !state.covered
                    Layout.fillWidth: true
                    // "@name " of a reply in orange, then the content, on one
                    // line of plain text that the state writes.
                    function rewrite() { state.writeBody(body.textDocument, Theme.colors.orangeText) }
                    Component.onCompleted: rewrite()
                    Connections {
                        target: state
                        function onCommentChanged() { body.rewrite() }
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
                        label: state.likesLabel
                        tooltip: "موافقم"
                        active: state.myVote === "like"
                        enabledAction: !state.voting
                        onTapped: state.vote("like")
                    }
                    VoteButton {
                        objectName: "dislikeButton"
                        icon: Icons.ThumbsDown
                        label: state.dislikesLabel
                        tooltip: "مخالفم"
                        active: state.myVote === "dislike"
                        enabledAction: !state.voting
                        onTapped: state.vote("dislike")
                    }
                    VoteButton {
                        objectName: "replyButton"
                        icon: Icons.Reply
                        label: "پاسخ"
                        onTapped: state.toggleReplying()
                    }
                    VoteButton {
                        objectName: "deleteButton"
                        visible: state.canDelete
                        icon: Icons.Trash
                        label: "حذف"
                        danger: true
                        enabledAction: !state.removing
                        onTapped: state.remove()
                    }
                }

                CommentForm {
                    id: replyForm
                    objectName: "replyForm"
                    visible: state.replying
                    Layout.fillWidth: true
                    postId: commentItem.postId
                    replyId: state.commentId
                    replyAuthor: state.author
                    cancellable: true
                    onVisibleChanged: if (visible) replyForm.focusText()
                    onCancelled: state.replying = false
                    onPosted: commentItem.listStale()
                }

                Repeater {
                    model: state.replies

                    Loader {
                        id: reply

                        required property var modelData

                        Layout.fillWidth: true
                        Component.onCompleted: setSource(Qt.resolvedUrl("CommentItem.qml"), {
                            source: reply.modelData,
                            postId: commentItem.postId,
                            nested: true,
                            depth: commentItem.depth + 1
                        })

                        Connections {
                            target: reply.item
                            ignoreUnknownSignals: true
                            function onListStale() { commentItem.listStale() }
                        }
                    }
                }
            }
        }
    }
}
