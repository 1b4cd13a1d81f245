import QtQuick
import Velmora.Ui

// A cell of a posts shelf: its poster's card, made over the next frames
// rather than in the frame the cell comes into the row, so that a shelf's
// answer or a scroll never makes a whole row of cards at once. A recycled
// cell keeps its card, which takes the other post's fields. The fields are
// the roles of a post list (postroles).
Loader {
    id: cell

    required property real postId
    required property string postTitle
    required property string movieName
    required property string shortTitle
    required property string thumbnail
    required property string imdbScore
    required property bool hasScore
    required property string year
    required property string genre
    required property string update
    required property bool dubbed
    required property bool subtitle

    width: 164
    height: 306
    asynchronous: true
    sourceComponent: PosterCard {
        postId: cell.postId
        postTitle: cell.postTitle
        movieName: cell.movieName
        shortTitle: cell.shortTitle
        thumbnail: cell.thumbnail
        imdbScore: cell.imdbScore
        hasScore: cell.hasScore
        year: cell.year
        genre: cell.genre
        update: cell.update
        dubbed: cell.dubbed
        subtitle: cell.subtitle
    }
}
