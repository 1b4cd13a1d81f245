pragma ComponentBehavior: Bound
import QtQuick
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

    // The panel's body is incubated over the frames after the panel (a few
    // parts a frame, their types read off the UI thread), so that opening
    // it does not hold the window; the comments are asked for meanwhile.
    Loader {
        id: body
        anchors.fill: parent
        asynchronous: true
        Component.onCompleted: body.setSource(Qt.resolvedUrl("ReelCommentsBody.qml"), {
            comments: comments,
            commentsOpen: panel.commentsOpen
        })
        onLoaded: {
            body.item.commentsOpen = Qt.binding(() => panel.commentsOpen)
            body.item.closed.connect(panel.closed)
        }
    }
}
