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
        ShelfPoster {}
    }
}
