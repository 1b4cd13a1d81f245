// Not "pragma ComponentBehavior: Bound": the list view makes its head and
// foot in a context of its own, where a bound component cannot be made.
// Its components read this file's ids as an unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Pages.Reels

// The comments panel of one clip beside the pager: the header, the paged
// list, and the field to write one (or the way to sign in).
Rectangle {
    id: panel

    property int reelId: 0
    // The clip takes comments.
    property bool commentsOpen: false

    signal closed()

    color: Theme.colors.surface

    ReelCommentsState {
        id: comments
        reelId: panel.reelId
    }
    Component.onCompleted: comments.start()

    // The line along the start side, towards the pager.
    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 1
        color: Theme.colors.border
    }

    Item {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        height: 36

        Text {
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text("نظرات")
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
            color: Theme.colors.text
        }
        IconBtn {
            id: closeButton
            objectName: "closeComments"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon: Icons.Close
            tooltip: "بستن"
            action: function () { panel.closed() }
        }
    }

    ListView {
        id: list
        objectName: "commentList"
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: entry.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        clip: true
        spacing: 14
        boundsBehavior: Flickable.StopAtBounds
        // Views only for the comments in sight, reused as the list scrolls.
        reuseItems: true
        model: comments.comments
        T.ScrollBar.vertical: AppScrollBar {}

        delegate: Item {
            id: entryRow
            required property int index
            required property string author
            required property string avatar
            required property string content
            required property string date
            required property bool liked
            required property string likesText

            width: list.width
            height: Math.max(body.implicitHeight, 32)

            NetPicture {
                id: avatarPicture
                visible: entryRow.avatar !== ""
                anchors.left: parent.left
                anchors.top: parent.top
                width: visible ? 32 : 0
                height: 32
                radius: 16
                url: entryRow.avatar
            }
            Column {
                id: body
                anchors.left: avatarPicture.right
                anchors.leftMargin: avatarPicture.visible ? 10 : 0
                anchors.right: likeBox.left
                anchors.rightMargin: 8
                spacing: 4

                Row {
                    spacing: 8
                    Text {
                        text: entryRow.author
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        color: Theme.colors.text
                    }
                    Text {
                        visible: entryRow.date !== ""
                        text: entryRow.date
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Theme.colors.textDim
                    }
                }
                TextEdit {
                    width: parent.width
                    text: entryRow.content
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnPress: false
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 13
                    color: Theme.colors.textMuted
                    selectionColor: Theme.selection
                }
            }
            HoverBox {
                id: likeBox
                objectName: "commentLike"
                anchors.right: parent.right
                // Clear of the scroll bar along the end edge.
                anchors.rightMargin: 12
                anchors.top: parent.top
                padding: 4
                radius: 6
                // The liked pink reads on dark panels; light ones take the
                // theme's deeper brand red.
                readonly property color likedInk: Theme.dark ? "#FF3B5C" : Theme.colors.brandText
                fg: entryRow.liked ? likedInk : Theme.colors.textMuted
                activeFg: entryRow.liked ? likedInk : Theme.colors.text
                action: function () { comments.like(entryRow.index) }

                Row {
                    spacing: 3
                    Icon {
                        glyph: entryRow.liked ? FilledIcons.Heart : Icons.Heart
                        filled: entryRow.liked
                        size: 16
                        color: likeBox.foreground
                    }
                    Text {
                        visible: entryRow.likesText !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: entryRow.likesText
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: likeBox.foreground
                    }
                }
            }
        }

        // Not a bound component: this ListView makes its foot in a context of
        // its own, where a bound component cannot be made at all.
        footer: Item {
            width: list.width
            height: more.visible ? more.implicitHeight + 20 : 0

            LinkText {
                id: more
                objectName: "moreComments"
                visible: comments.hasNextPage && comments.count > 0
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text("نظرات بیشتر")
                action: function () { comments.more() }
            }
        }
    }

    Spinner {
        anchors.centerIn: list
        visible: comments.loading && comments.count === 0
    }
    Text {
        objectName: "noComments"
        anchors.centerIn: list
        visible: !comments.loading && comments.count === 0
        text: Rtl.text("اولین نظر را شما بنویسید")
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.colors.textDim
    }

    Item {
        id: entry
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: panel.commentsOpen ? 12 : 0
        height: panel.commentsOpen ? 40 : 0
        visible: panel.commentsOpen

        TextBox {
            id: field
            objectName: "commentField"
            visible: comments.signedIn
            anchors.left: parent.left
            anchors.right: sendButton.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            hint: "نظر شما…"
            onEdited: (text) => { comments.text = text }
            onSubmitted: comments.send()
            Connections {
                target: comments
                function onTextChanged() {
                    if (field.text !== comments.text)
                        field.text = comments.text
                }
            }
        }
        IconBtn {
            id: sendButton
            objectName: "sendComment"
            visible: comments.signedIn
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon: Icons.Send
            tooltip: "ارسال"
            action: comments.canSend ? function () { comments.send() } : null
        }
        Btn {
            objectName: "commentSignIn"
            visible: !comments.signedIn
            anchors.fill: parent
            kind: BtnKind.Ghost
            label: "برای نظر دادن وارد شوید"
            action: function () { RouterContext.go("/auth") }
        }
    }
}
