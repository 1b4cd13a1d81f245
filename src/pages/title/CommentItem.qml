pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Title

// One comment: the avatar, the author with the staff badge and the time,
// the text (covered while it is an unrevealed spoiler), the actions, the
// reply form (made when it is opened) and the replies, each drawn by this
// same file inside the comment's column at every depth. A top-level comment
// is a card; a reply has only a line along its top.
Item {
    id: commentItem

    // The comment's state, kept by the list (the row's "commentState") or
    // by the parent comment; without one, the item reads `source` itself.
    property CommentItemState commentState: null
    // The comment's raw object, for an item without a state.
    property var source: null
    property real postId: 0
    property bool nested: false
    property int depth: 0

    // A change the service took (of an item reading its own source): the
    // list reloads.
    signal listStale()

    // Null while the list lets a delegate go after the state it showed (a
    // reload, the page torn down): the items below read it with a default.
    readonly property CommentItemState shown: commentItem.commentState ? commentItem.commentState : ownState

    implicitHeight: card.implicitHeight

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

        // Positioners, not layouts: the body's heights follow its width
        // (wrapped text, the spoiler cover), and a layout that has set that
        // width keeps the heights it read before, so the comment would stand
        // taller than it is until something lays it out again.
        Row {
            id: row
            x: commentItem.nested ? 0 : 16
            y: commentItem.nested ? 12 : 16
            width: parent.width - 2 * x
            spacing: 12

            Rectangle {
                width: 36
                height: 36
                radius: 18
                color: Theme.colors.raised
                clip: true

                NetPicture {
                    anchors.fill: parent
                    url: commentItem.shown?.gravatar ?? ""
                    radius: 18
                }
            }

            Column {
                id: body
                width: row.width - 36 - row.spacing
                spacing: 6

                // The author, the staff badge and the time, in one row.
                Row {
                    width: body.width
                    spacing: 8

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        // At most half of what the item is given.
                        width: Math.min(implicitWidth, commentItem.width * 0.5)
                        text: commentItem.shown?.author ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.bold: true
                        font.family: Theme.textFamily
                        color: Theme.colors.text
                    }
                    Rectangle {
                        objectName: "staffBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: commentItem.shown?.staff ?? false
                        width: staffText.implicitWidth + 14
                        height: 20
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
                        anchors.verticalCenter: parent.verticalCenter
                        visible: (commentItem.shown?.timeText ?? "") !== ""
                        text: Rtl.text(commentItem.shown?.timeText ?? "")
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.family: Theme.textFamily
                        color: Theme.colors.textDim
                    }
                }

                // Made only while the comment is covered.
                Loader {
                    id: cover
                    active: commentItem.shown?.covered ?? false
                    visible: active
                    width: body.width
                    source: "SpoilerGlass.qml"
                    onLoaded: {
                        const glass = cover.item as SpoilerGlass
                        glass.objectName = "spoilerGlass"
                        glass.text = Qt.binding(() => commentItem.shown?.content ?? "")
                        glass.tapped.connect(() => { commentItem.shown.reveal() })
                    }
                }

                TextEdit {
                    id: content
                    objectName: "commentContent"
                    visible: !(commentItem.shown?.covered ?? true)
                    width: body.width
                    // "@name " of a reply in orange, then the content, on one
                    // line of plain text that the state writes.
                    function rewrite() { if (commentItem.shown) commentItem.shown.writeBody(content.textDocument, Theme.colors.orangeText) }
                    Component.onCompleted: rewrite()
                    Connections {
                        target: commentItem.shown
                        function onCommentChanged() { content.rewrite() }
                    }
                    Connections {
                        target: commentItem
                        function onShownChanged() { content.rewrite() }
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

                // The actions are incubated over the next frames, a few comments a
                // frame, so that a screenful of comments never holds the
                // window at once; until then they take the room of their line.
                Loader {
                    id: actions
                    width: body.width
                    // (A flow's height is 0 until it has laid out its buttons.)
                    height: Math.max(28, actions.item ? (actions.item as Item).implicitHeight : 0)
                    asynchronous: true
                    source: "CommentActions.qml"
                    onLoaded: (actions.item as CommentActions).comment = Qt.binding(() => commentItem.shown)
                }

                // Made when the reply is opened, gone when it closes.
                Loader {
                    id: replyForm
                    objectName: "replyForm"
                    active: commentItem.shown?.replying ?? false
                    visible: active
                    width: body.width
                    source: "CommentForm.qml"
                    onLoaded: {
                        const form = replyForm.item as CommentForm
                        form.postId = Qt.binding(() => commentItem.postId)
                        form.replyId = Qt.binding(() => commentItem.shown.commentId)
                        form.replyAuthor = Qt.binding(() => commentItem.shown.author)
                        form.cancellable = true
                        form.cancelled.connect(() => { commentItem.shown.replying = false })
                        form.posted.connect(() => commentItem.shown.listStale())
                        // Once the form is in place: the focus brings it into
                        // view, which may move the list while it is made.
                        Qt.callLater(form.focusText)
                    }
                }

                Repeater {
                    model: commentItem.shown?.replyStates ?? []

                    Loader {
                        id: reply

                        required property var modelData

                        width: body.width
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

    // Last, so that the items above, which read it, go before it when the
    // item is torn down.
    CommentItemState {
        id: ownState
        depth: commentItem.depth
        source: commentItem.commentState ? null : commentItem.source
        onListStale: commentItem.listStale()
    }
}
