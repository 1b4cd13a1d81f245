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

    readonly property bool showsPosts: shelf.shelfState !== null && shelf.shelfState.mode === PostsShelfState.Shown

    // The row's model and its cells change in one step, the model emptied
    // first: bound apart, the two follow the state one after the other, and
    // in between the row makes a poster for a placeholder's row (which has
    // no post to give it) or a placeholder for a post.
    function fill() {
        const state = shelf.shelfState
        const posts = state !== null && state.mode === PostsShelfState.Shown
        row.model = 0
        row.delegate = posts ? posterDelegate : skeletonDelegate
        row.model = posts ? state.posts : 10
    }

    implicitHeight: shelf.shelfState !== null && shelf.shelfState.mode === PostsShelfState.Hidden ? 0 : row.implicitHeight
    onShowsPostsChanged: shelf.fill()
    // Another block's shelf starts at its first poster.
    onShelfStateChanged: {
        shelf.fill()
        row.view.positionViewAtBeginning()
    }
    Component.onCompleted: shelf.fill()

    Shelf {
        id: row
        objectName: "postsShelf"
        width: shelf.width
        visible: shelf.shelfState !== null && shelf.shelfState.mode !== PostsShelfState.Hidden
        title: shelf.title
        moreRoute: shelf.moreRoute
        itemWidth: 164
        rowHeight: 316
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
