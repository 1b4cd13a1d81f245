import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Testing

// TestSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

Item {
    id: scene
    width: 800
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property int removals: 0
    function remove() { removals += 1 }

    Component {
        id: posterCard
        PosterCard {
            width: 160
            height: 300
            postId: 5
            postTitle: "دانلود فیلم Dune"
            movieName: "تلماسه"
            shortTitle: "Dune"
        }
    }
    Component {
        id: netPicture
        NetPicture { width: 120; height: 180 }
    }
    Component {
        id: bareNetPicture
        NetPicture {}
    }
    Component {
        id: collectionCard
        CollectionCard { width: 160; collectionId: 12; name: "Nolan"; count: 8 }
    }
    Component {
        id: scorePill
        ScorePill { text: "7.8" }
    }

    // A page of the poster grid (its posters load from the test service).
    Component {
        id: posterGridPage
        PostGridView {
            id: gridPage
            objectName: "sliver"
            width: 1000
            height: 600
            onLoadMore: if (list) list.requestNext()
        }
    }

    TestCase {
        name: "Posters"
        when: windowShown

        property var router: null

        function initTestCase() { router = RouterContext.start() }
        function cleanupTestCase() { RouterContext.stop() }
        function cleanup() { Theme.apply(true) }
        function init() {
            scene.removals = 0
            if (router.canGoBack)
                router.pop()
        }

        function test_yearAndBadge_data() {
            return [
                { tag: "a range", year: "2019-2023", shown: "2019", dubbed: true, subtitle: true, badge: "دوبله + زیرنویس" },
                { tag: "Persian digits", year: "۱۳۹۸", shown: "", dubbed: false, subtitle: true, badge: "زیرنویس" },
                { tag: "nothing", year: "", shown: "", dubbed: false, subtitle: false, badge: "" },
            ]
        }
        function test_yearAndBadge(data) {
            const card = createTemporaryObject(posterCard, scene,
                                               { year: data.year, dubbed: data.dubbed, subtitle: data.subtitle })
            compare(card.shownYear, data.shown)
            compare(findChild(card, "posterYear").visible, data.shown !== "")
            const badge = findChild(card, "subDubBadge")
            compare(badge.visible, data.badge !== "")
            compare(card.badge, data.badge)
        }

        // Line heights are multiples of the font size: the title's and the
        // year's lines fit the caption that a grid cell keeps under the frame.
        function test_captionFitsTheCell() {
            const card = createTemporaryObject(posterCard, scene, { year: "2021" })
            const title = findChild(card, "posterTitle")
            const year = findChild(card, "posterYear")
            verify(year.visible)
            fuzzyCompare(title.height, 13 * 1.6, 0.5)
            // The year's line may keep a little of its font's descent.
            verify(year.height <= 12 * 1.4 + 2.5, "the year's line is " + year.height)
            const frameHeight = card.width * 3 / 2
            verify(card.implicitHeight <= frameHeight + 48, "the caption takes " + (card.implicitHeight - frameHeight))
            verify(year.y + year.height <= frameHeight + 48)
        }

        function test_titleFollowsLanguage() {
            const card = createTemporaryObject(posterCard, scene)
            compare(card.shownTitle, "تلماسه")
            compare(card.tooltip, "دانلود فیلم Dune")
        }

        function test_badgeAndPillOnPhysicalEdges() {
            const card = createTemporaryObject(posterCard, scene,
                                               { dubbed: true, hasScore: true, imdbScore: "7.8" })
            waitForRendering(card)
            const pill = findChild(card, "scorePill")
            const badge = findChild(card, "subDubBadge")
            // Left and right do not swap in the right-to-left layout.
            compare(pill.mapToItem(card, 0, 0).x, 8)
            fuzzyCompare(badge.mapToItem(card, badge.width, 0).x, 160 - 8, 0.5)
            compare(findChild(card, "removeButton").visible, false)
        }

        function test_scorePillReadsLeftToRight() {
            const pill = createTemporaryObject(scorePill, scene)
            const text = findChild(pill, "scoreText")
            const star = pill.children[0].children[0]
            verify(star.mapToItem(pill, 0, 0).x < text.mapToItem(pill, 0, 0).x)
        }

        function test_removeDoesNotNavigate() {
            const card = createTemporaryObject(posterCard, scene, { removeAction: scene.remove })
            const button = findChild(card, "removeButton")
            verify(button.visible)
            waitForRendering(card)
            mouseClick(button)
            compare(scene.removals, 1)
            compare(router.currentLocation, "/")
            mouseClick(card, 80, 60)
            compare(scene.removals, 1)
            compare(router.currentLocation, "/title/5")
        }

        // By keys: Tab reaches the card, then its remove button; Space on the
        // button removes without opening the title, Enter on the card opens it.
        function test_removeByKeys() {
            const card = createTemporaryObject(posterCard, scene, { removeAction: scene.remove })
            const button = findChild(card, "removeButton")
            card.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(button.activeFocus)
            keyClick(Qt.Key_Space)
            compare(scene.removals, 1)
            compare(router.currentLocation, "/")
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(card.activeFocus)
            keyClick(Qt.Key_Return)
            compare(scene.removals, 1)
            compare(router.currentLocation, "/title/5")
            // Without a remove action there is no stop.
            const plain = createTemporaryObject(posterCard, scene)
            verify(!findChild(plain, "removeButton").activeFocusOnTab)
        }

        function test_hoverFadesOverlayAndRaisesFrame() {
            const card = createTemporaryObject(posterCard, scene, { genre: "درام" })
            // The overlay exists only while it shows.
            compare(findChild(card, "cardOverlay"), null)
            mouseMove(card, 80, 100)
            tryCompare(card, "hovered", true)
            const overlay = findChild(card, "cardOverlay")
            verify(overlay !== null)
            verify(overlay.opacity < 1)      // fading in
            tryCompare(overlay, "opacity", 1)
            compare(findChild(overlay, "genreLine").text, "درام")
            const lift = findChild(card, "posterLift")
            tryVerify(() => Math.abs(lift.y + 240 * 2 / 123) < 0.01)
            compare(findChild(card, "posterBorder").border.color, Theme.colors.borderStrong)
            mouseMove(scene, 700, 650)
            tryCompare(lift, "y", 0)
            tryVerify(() => findChild(card, "cardOverlay") === null)
        }

        // The fall-back poster belongs to the page it stands on: the light
        // drawing in the light theme, the dark one in the dark theme and
        // wherever the backdrop stays dark.
        function test_missingThumbnailShowsFallback_data() {
            return [
                { tag: "dark", dark: true, backdrop: undefined, file: "assets/img/noimage.jpg" },
                { tag: "light", dark: false, backdrop: undefined, file: "assets/img/noimage-light.jpg" },
                { tag: "light on a dark backdrop", dark: false, backdrop: true, file: "assets/img/noimage.jpg" },
            ]
        }
        function test_missingThumbnailShowsFallback(data) {
            Theme.apply(data.dark)
            const card = createTemporaryObject(posterCard, scene, { thumbnail: "" })
            if (data.backdrop !== undefined)
                card.picture.darkBackdrop = data.backdrop
            verify(card.picture.showsFallback)
            const fallback = findChild(card, "fallbackPicture")
            verify(fallback.visible)
            tryCompare(fallback, "status", PictureItem.Ready)
            verify(String(fallback.source).endsWith(data.file), String(fallback.source))
        }

        function test_failedPictureShowsFallback() {
            const picture = createTemporaryObject(netPicture, scene,
                                                  { url: "http://127.0.0.1:1/missing.png", fallback: "qrc:/Velmora/Ui/assets/img/noimage.jpg" })
            verify(!picture.showsFallback)
            tryCompare(picture, "status", PictureItem.Error, 20000)
            verify(picture.showsFallback)
            tryCompare(findChild(picture, "fallbackPicture"), "status", PictureItem.Ready)
        }

        function test_pictureWithoutUrlOrFallbackTakesNoRoom() {
            const picture = createTemporaryObject(bareNetPicture, scene)
            compare(picture.implicitWidth, 0)
            compare(picture.implicitHeight, 0)
            compare(picture.visible, false)
        }

        function test_pictureFadesInOnlyWhenNotKept() {
            const first = createTemporaryObject(netPicture, scene, { url: TestSupport.pictureUrl })
            compare(first.decodedWidth, 128)
            const net = findChild(first, "netPicture")
            tryCompare(net, "status", PictureItem.Ready, 20000)
            verify(!net.instant)
            verify(net.opacity < 1)          // fading in
            tryCompare(net, "opacity", 1)

            // Kept decoded at that width: shown at once.
            const second = createTemporaryObject(netPicture, scene, { url: TestSupport.pictureUrl, x: 200 })
            const again = findChild(second, "netPicture")
            tryCompare(again, "status", PictureItem.Ready, 20000)
            verify(again.instant)
            compare(again.opacity, 1)

            // Without a box the picture is not asked for; an unbounded one
            // is decoded at its own size.
            const unbounded = createTemporaryObject(netPicture, scene, { url: TestSupport.pictureUrl, maxWidth: Infinity })
            compare(unbounded.decodedWidth, 0)
        }

        function test_collectionCardOpensBrowsePage() {
            const card = createTemporaryObject(collectionCard, scene)
            compare(findChild(card, "collectionCount").text, Rtl.text("8 قسمت"))
            waitForRendering(card)
            mouseClick(card, 80, 100)
            compare(router.currentLocation, "/browse?tax=collection&id=12&title=Nolan")
        }

        // The rows the list view shows (not those it keeps for reuse).
        function gridRows(view) {
            const out = []
            const items = view.contentItem.children
            for (let i = 0; i < items.length; ++i)
                if (items[i].cells !== undefined && items[i].visible)
                    out.push(items[i])
            return out
        }

        // The posters of the cells that lie in the window: each one's picture
        // with its state, and what is wrong with it ("" when it shows).
        function posterProblems(page, view) {
            const problems = []
            let looked = 0
            for (const row of gridRows(view)) {
                const rowTop = row.y - view.contentY
                if (rowTop + page.cellHeight <= 0 || rowTop >= view.height)
                    continue
                const cells = row.children[0].children
                for (let i = 0; i < cells.length; ++i) {
                    const cell = cells[i]
                    if (!cell.visible || !cell.post)
                        continue
                    ++looked
                    const picture = findChild(cell, "netPicture")
                    if (picture.status !== PictureItem.Ready || picture.opacity !== 1)
                        problems.push("post " + cell.post.postId + " status " + picture.status
                                      + " opacity " + picture.opacity)
                }
            }
            return looked === 0 ? ["no poster in the window"] : problems
        }

        function test_recycledRowsShowTheirPosters_data() {
            return [
                { tag: "a poster each", pictures: 1000 },
                // A recycled cell gets the poster it dropped again.
                { tag: "the same posters in every row", pictures: 5 },
            ]
        }

        function test_recycledRowsShowTheirPosters(data) {
            // A row that leaves the window comes back at the other end with
            // other posts: their pictures are asked for and shown wherever
            // the page stops, after the row dropped its old ones.
            const list = TestSupport.posts(100, 400, 0, data.pictures)
            const page = createTemporaryObject(posterGridPage, scene, { list: list })
            list.requestMore()
            tryVerify(() => list.count >= 100, 30000)
            const view = page.view
            tryVerify(() => posterProblems(page, view).length === 0, 30000, "posters shown at the top")
            for (const y of [page.rowStride * 0.6, page.rowStride * 3.2, page.rowStride * 1.1,
                             page.rowStride * 7.5, 0]) {
                view.contentY = y
                tryVerify(() => posterProblems(page, view).length === 0, 30000, "posters shown at " + y)
            }
        }
    }
}
