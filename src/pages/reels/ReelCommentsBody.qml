// Qt 6.4: not "pragma ComponentBehavior: Bound": the list view creates its
// header and footer in a context of its own, where a bound component cannot
// be created.
// Its components read this file's ids as an unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Pages.Reels

// The comments panel's body (ReelComments incubates it over a few frames):
// the header, the paged list, and the field to write one (or the way to
// sign in).
Item {
    id: panelBody

    // The clip's comments, kept by the panel.
    required property ReelCommentsState comments
    // The clip takes comments.
    property bool commentsOpen: false

    signal closed()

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
            action: function () { panelBody.closed() }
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
        // Delegates only for the comments in sight, pooled as the list scrolls.
        reuseItems: true
        model: panelBody.comments.comments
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

            // Made only when the comment has a picture.
            Loader {
                id: avatarPicture
                active: entryRow.avatar !== ""
                visible: active
                anchors.left: parent.left
                anchors.top: parent.top
                width: visible ? 32 : 0
                height: 32
                sourceComponent: NetPicture {
                    radius: 16
                    url: entryRow.avatar
                }
            }
            Column {
                id: body
                anchors.left: avatarPicture.right
                anchors.leftMargin: avatarPicture.visible ? 10 : 0
                anchors.right: likeBox.left
                anchors.rightMargin: 8
                spacing: 4

                // The author, then the date, from the start side (the right).
                Row {
                    objectName: "reelCommentHead"
                    width: parent.width
                    spacing: 8
                    Text {
                        objectName: "reelCommentAuthor"
                        text: Rtl.text(entryRow.author)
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
                    text: Rtl.text(entryRow.content)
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
                action: function () { panelBody.comments.like(entryRow.index) }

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

        // Not a bound component: this ListView creates its footer in a context
        // of its own, where a bound component cannot be created at all.
        footer: Item {
            width: list.width
            height: more.visible ? more.implicitHeight + 20 : 0

            LinkText {
                id: more
                objectName: "moreComments"
                visible: panelBody.comments.hasNextPage && panelBody.comments.count > 0
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text("نظرات بیشتر")
                action: function () { panelBody.comments.more() }
            }
        }
    }

    Spinner {
        anchors.centerIn: list
        visible: panelBody.comments.loading && panelBody.comments.count === 0
    }
    Text {
        objectName: "noComments"
        anchors.centerIn: list
        visible: !panelBody.comments.loading && panelBody.comments.count === 0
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
        anchors.margins: panelBody.commentsOpen ? 12 : 0
        height: panelBody.commentsOpen ? 40 : 0
        visible: panelBody.commentsOpen

        // The field and its button for a signed-in user, the way to sign in
        // for a guest: each made only while it is the one shown.
        Loader {
            anchors.fill: parent
            active: panelBody.comments.signedIn
            sourceComponent: Item {
                TextBox {
                    id: field
                    objectName: "commentField"
                    anchors.left: parent.left
                    anchors.right: sendButton.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    hint: "نظر شما…"
                    onEdited: (text) => { panelBody.comments.text = text }
                    onSubmitted: panelBody.comments.send()
                    Component.onCompleted: field.text = panelBody.comments.text
                    Connections {
                        target: panelBody.comments
                        function onTextChanged() {
                            if (field.text !== panelBody.comments.text)
                                field.text = panelBody.comments.text
                        }
                    }
                }
                IconBtn {
                    id: sendButton
                    objectName: "sendComment"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon: Icons.Send
                    tooltip: "ارسال"
                    action: panelBody.comments.canSend ? function () { panelBody.comments.send() } : null
                }
            }
        }
        Loader {
            anchors.fill: parent
            active: !panelBody.comments.signedIn
            sourceComponent: Btn {
                objectName: "commentSignIn"
                kind: BtnKind.Ghost
                label: "برای نظر دادن وارد شوید"
                action: function () { RouterContext.go("/auth") }
            }
        }
    }
}
