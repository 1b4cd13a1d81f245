import QtQuick
import Velmora.Ui

// One cell of the poster grid: the card of its post (a map of the post
// roles), or nothing past the last post of the last row.
Item {
    id: cell

    property var post: null
    property bool removable: false
    // Called with the post's id by the card's remove button.
    property var requestRemove: null

    function forget() { card.forget() }

    visible: post !== null && post !== undefined

    PosterCard {
        id: card
        anchors.fill: parent
        postId: cell.post ? cell.post.postId : 0
        postTitle: cell.post ? cell.post.postTitle : ""
        movieName: cell.post ? cell.post.movieName : ""
        shortTitle: cell.post ? cell.post.shortTitle : ""
        thumbnail: cell.post ? cell.post.thumbnail : ""
        imdbScore: cell.post ? cell.post.imdbScore : ""
        hasScore: cell.post ? cell.post.hasScore : false
        year: cell.post ? cell.post.year : ""
        genre: cell.post ? cell.post.genre : ""
        update: cell.post ? cell.post.update : ""
        dubbed: cell.post ? cell.post.dubbed : false
        subtitle: cell.post ? cell.post.subtitle : false
        removeAction: cell.removable ? function () {
            const act = cell.requestRemove
            if (typeof act === "function" && cell.post)
                act(cell.post.postId)
        } : null
    }
}
