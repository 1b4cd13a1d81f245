import QtQuick
import Velmora.Ui

// A cell of a posts shelf: its poster's card, incubated over the next frames
// rather than in the frame the cell comes into the row, so that a shelf's
// answer or a scroll never creates a whole row of cards at once. A pooled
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
    sourceComponent: PosterCard {}
    // The card follows the cell (bound here: a component bound to this file
    // cannot be made by a Loader).
    onLoaded: {
        const card = cell.item as PosterCard
        card.postId = Qt.binding(() => cell.postId)
        card.postTitle = Qt.binding(() => cell.postTitle)
        card.movieName = Qt.binding(() => cell.movieName)
        card.shortTitle = Qt.binding(() => cell.shortTitle)
        card.thumbnail = Qt.binding(() => cell.thumbnail)
        card.imdbScore = Qt.binding(() => cell.imdbScore)
        card.hasScore = Qt.binding(() => cell.hasScore)
        card.year = Qt.binding(() => cell.year)
        card.genre = Qt.binding(() => cell.genre)
        card.update = Qt.binding(() => cell.update)
        card.dubbed = Qt.binding(() => cell.dubbed)
        card.subtitle = Qt.binding(() => cell.subtitle)
    }
}
