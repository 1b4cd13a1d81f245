pragma ComponentBehavior: Bound
import QtQuick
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

    implicitHeight: body.height

    Component.onCompleted: {
        for (let p = parent; p; p = p.parent) {
            if (p instanceof Flickable) {
                section.scrollView = p
                break
            }
        }
    }

    // The section's views are made over the frames after the section (a
    // few parts a frame, their types read off the UI thread), so that
    // opening the page does not hold the window; the comments are asked for
    // meanwhile.
    Loader {
        id: body
        // At the start edge (mirrored to the right).
        anchors.left: parent.left
        width: Math.min(parent.width, 860)
        asynchronous: true
        Component.onCompleted: body.setSource(Qt.resolvedUrl("CommentsBody.qml"), {
            comments: comments,
            postId: section.postId,
            scrollView: section.scrollView
        })
        onLoaded: {
            const made = body.item as CommentsBody
            made.postId = Qt.binding(() => section.postId)
            made.scrollView = Qt.binding(() => section.scrollView)
        }
    }

    // Last, so that the views above, which read it, go before it when the
    // section is torn down.
    CommentsState {
        id: comments
        postId: section.postId
    }
}
