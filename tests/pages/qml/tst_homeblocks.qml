import QtQuick
import QtTest
import Velmora.Pages.Home
import Velmora.Testing

// A home block's view is created with the block and has its height at once
// (the page's list places its delegates by their heights); a block that shows
// nothing holds none. A posts shelf handed another block's state (a pooled
// delegate) shows that state's cells, and never a poster without a post.
// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified
Item {
    id: scene
    width: 1000
    height: 600
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: blockComponent
        HomeBlockView {
            width: 1000
        }
    }
    Component {
        id: pageComponent
        HomePageState {}
    }
    Component {
        id: shelfStateComponent
        PostsShelfState {}
    }
    Component {
        id: shelfComponent
        PostsShelf {
            width: 1000
            title: "قفسه"
        }
    }
    Component {
        id: posterComponent
        ShelfPoster {
            postId: 7
            postTitle: "دانلود فیلم نمونه"
            movieName: "Sample"
            shortTitle: ""
            thumbnail: ""
            imdbScore: "7.4"
            hasScore: true
            year: "2024"
            genre: "درام"
            update: ""
            dubbed: false
            subtitle: false
        }
    }

    TestCase {
        name: "HomeBlocks"
        when: windowShown

        function banner(image) {
            return { title: "ویژه", image: image, titleRoute: "/title/1", imdbScore: "8.1", hasScore: true,
                     address: "", moreRoute: "", noticeText: "", link: "" }
        }

        function test_heightOnceMade_data() {
            return [
                { tag: "a banner", kind: "banner", image: "poster.png", expected: 288, made: true },
                { tag: "a banner without a picture holds none", kind: "banner", image: "", expected: 0, made: true },
                { tag: "an unknown kind holds none", kind: "unknown", image: "poster.png", expected: 0, made: false }
            ]
        }
        function test_heightOnceMade(data) {
            const page = createTemporaryObject(pageComponent, scene)
            const block = createTemporaryObject(blockComponent, scene, {
                blockKind: data.kind, properties: banner(data.image), page: page })
            compare(block.item !== null, data.made)
            compare(block.height, data.expected)
            compare(block.visible, data.expected > 0)
        }

        function cellsOf(shelf) {
            const list = findChild(shelf, "shelfList")
            const out = []
            for (let i = 0; i < list.count; ++i) {
                const cell = list.itemAtIndex(i)
                if (cell)
                    out.push(cell)
            }
            return out
        }

        function test_reusedShelfTakesTheOtherState() {
            // A row of the page reused for another shelf: one whose posts
            // are there, then one still loading, and back, each way twice.
            const shown = createTemporaryObject(shelfStateComponent, scene,
                                                { address: PageSupport.url("/r/shelf-posts") })
            const loading = createTemporaryObject(shelfStateComponent, scene,
                                                  { address: PageSupport.url("/held/posts") })
            tryCompare(shown, "mode", PostsShelfState.Shown, 20000)
            compare(loading.mode, PostsShelfState.Loading)
            const shelf = createTemporaryObject(shelfComponent, scene, { shelfState: shown })
            for (const state of [loading, shown, loading, shown]) {
                shelf.shelfState = state
                const list = findChild(shelf, "shelfList")
                tryCompare(list, "count", state === shown ? 3 : 10)
                waitForRendering(shelf)
                const cells = cellsOf(shelf)
                verify(cells.length > 0)
                for (const cell of cells) {
                    if (state === shown)
                        verify(cell.postId > 40, "a poster without its post")
                    else
                        verify(cell.postId === undefined, "a poster among the placeholders")
                }
            }
        }

        function test_shelfCellMakesItsCard() {
            const cell = createTemporaryObject(posterComponent, scene)
            tryVerify(() => cell.item !== null, 20000)
            compare(cell.item.postId, 7)
            compare(cell.item.shownYear !== "", true)
            // A recycled cell's card takes the other post's fields.
            cell.postId = 8
            cell.year = "2023"
            compare(cell.item.postId, 8)
            compare(cell.item.year, "2023")
        }
    }
}
