pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// A shelf of the posts of a block's address: placeholders while loading,
// the posters once they are there (the stored copy first), nothing after a
// failure with nothing shown or for an answer without posts.
Item {
    id: shelf

    property string title: ""
    property string address: ""
    property string moreRoute: ""

    // The shelf's state, kept by the page (HomePageState.blockState), its
    // address set.
    property PostsShelfState shelfState: null

    implicitHeight: shelf.shelfState.mode === PostsShelfState.Hidden ? 0 : row.implicitHeight
    // Another block's shelf starts at its first poster.
    onShelfStateChanged: row.view.positionViewAtBeginning()

    Shelf {
        id: row
        objectName: "postsShelf"
        width: shelf.width
        visible: shelf.shelfState.mode !== PostsShelfState.Hidden
        title: shelf.title
        moreRoute: shelf.moreRoute
        itemWidth: 164
        rowHeight: 316
        model: shelf.shelfState.mode === PostsShelfState.Shown ? shelf.shelfState.posts : 10
        delegate: shelf.shelfState.mode === PostsShelfState.Shown ? posterDelegate : skeletonDelegate
    }

    Component {
        id: skeletonDelegate
        PosterCardSkeleton {
            width: 164
        }
    }

    Component {
        id: posterDelegate
        Item {
            id: item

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

            PosterCard {
                anchors.fill: parent
                postId: item.postId
                postTitle: item.postTitle
                movieName: item.movieName
                shortTitle: item.shortTitle
                thumbnail: item.thumbnail
                imdbScore: item.imdbScore
                hasScore: item.hasScore
                year: item.year
                genre: item.genre
                update: item.update
                dubbed: item.dubbed
                subtitle: item.subtitle
            }
        }
    }
}
