import QtQuick
import QtTest
import Velmora.Pages.Home

// A home block's view is made over frames: until then the block holds the
// height its kind had when one was last made (so that the page's list does
// not take every block for an empty one and make views for all of them),
// and a block that shows nothing holds none.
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

        function test_heightWhileMade_data() {
            return [
                { tag: "a kind made before holds its height", kind: "banner", image: "poster.png", made: true,
                  expected: 288 },
                { tag: "a kind not made yet holds a shelf's", kind: "banner", image: "poster.png", made: false,
                  expected: 380 },
                { tag: "a banner without a picture holds none", kind: "banner", image: "", made: true, expected: 0 },
                { tag: "an unknown kind holds none", kind: "unknown", image: "poster.png", made: true, expected: 0 }
            ]
        }
        function test_heightWhileMade(data) {
            const page = createTemporaryObject(pageComponent, scene)
            if (data.made) {
                const first = createTemporaryObject(blockComponent, scene, {
                    blockKind: "banner", properties: banner("poster.png"), page: page })
                tryVerify(() => first.item !== null, 20000)
                compare(first.height, 288)
                compare(page.madeHeight("banner", 0), 288)
            }
            const block = createTemporaryObject(blockComponent, scene, {
                blockKind: data.kind, properties: banner(data.image), page: page })
            verify(block.item === null)
            compare(block.height, data.expected)
            if (data.kind === "banner" && data.image !== "") {
                tryVerify(() => block.item !== null, 20000)
                compare(block.height, 288)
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
