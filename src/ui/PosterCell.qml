import QtQuick
import Velmora.Ui

// One cell of the poster grid: the card of its post, a placeholder, or
// nothing past the last cell of the last row.
Item {
    id: cell

    property int cellIndex: -1
    property postCell post
    // A cell that does not exist.
    property postCell none
    property bool removable: false
    // Called with the post's id by the card's remove button.
    property var requestRemove: null

    function forget() { card.forget() }

    visible: post.exists

    PosterCard {
        id: card
        anchors.fill: parent
        visible: !cell.post.placeholder
        postId: cell.post.postId
        postTitle: cell.post.postTitle
        movieName: cell.post.movieName
        shortTitle: cell.post.shortTitle
        thumbnail: cell.post.thumbnail
        imdbScore: cell.post.imdbScore
        hasScore: cell.post.hasScore
        year: cell.post.year
        genre: cell.post.genre
        update: cell.post.update
        dubbed: cell.post.dubbed
        subtitle: cell.post.subtitle
        removeAction: cell.removable ? function () {
            const act = cell.requestRemove
            if (typeof act === "function")
                act(cell.post.postId)
        } : null
    }
    Loader {
        active: cell.post.placeholder
        width: cell.width
        sourceComponent: PosterCardSkeleton {}
    }
}
