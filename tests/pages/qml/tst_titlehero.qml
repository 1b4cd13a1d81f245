import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Title
import Velmora.Testing

// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// The title page's hero stays dark in both themes: its texts read light on
// the backdrop, and the page's fade lies below the buttons.
Item {
    id: scene
    width: 1280
    height: 900
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: pageComponent
        TitlePage { width: scene.width; height: scene.height }
    }

    // A white poster under the hero's shade: the brightest backdrop it can
    // have (offscreen draws no pictures, so the test lays it in).
    Component {
        id: whitePoster
        Rectangle { anchors.fill: parent; color: "white" }
    }

    TestCase {
        name: "TitleHero"
        when: windowShown

        function cleanup() {
            Theme.apply(true)
            PageSupport.signOut()
        }

        // Every text and icon of the hero reads over a white poster in both
        // themes: the kind, the titles, the facts, the genre chip, the notes,
        // the rating, the update pill and the buttons, idle and under the
        // pointer (the saved button in its gold).
        function test_heroReadsOverAWhitePoster_data() {
            const rows = []
            for (const dark of [true, false])
                for (const hovered of ["", "genreChip", "trailerButton", "saveButton", "addToListButton"])
                    rows.push({ tag: (dark ? "dark" : "light") + (hovered ? " " + hovered : ""),
                                dark: dark, hovered: hovered })
            return rows
        }
        function test_heroReadsOverAWhitePoster(data) {
            Theme.apply(data.dark)
            PageSupport.signIn()
            const page = createTemporaryObject(pageComponent, scene, { postId: 15 })
            let rating = null
            tryVerify(function () {
                rating = findChild(page, "heroRating")
                return rating !== null && rating.visible && rating.height > 0
            }, 20000)
            let hero = rating
            while (hero && !findChild(hero, "heroFade"))
                hero = hero.parent
            tryVerify(() => findChild(hero, "heroTitle").text !== "", 20000)
            verify(findChild(hero, "genreChip") !== null, "no genre chip")
            verify(findChild(hero, "saveButton").activeState, "the film is not saved")
            verify(createTemporaryObject(whitePoster, findChild(hero, "heroBackdrop")))
            if (data.hovered !== "") {
                const control = findChild(hero, data.hovered)
                mouseMove(control, control.width / 2, control.height / 2)
                // The fill has come to its hovered colour.
                const fill = findChild(control, "hoverBoxFill")
                tryVerify(() => fill.parent.hovered && fill.parent.fill.a > 0
                                && Qt.colorEqual(fill.color, fill.parent.fill), 20000)
            }
            waitForRendering(hero)
            compare(PageSupport.unreadableTexts(hero), [])
        }

        function test_heroInBothThemes_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }
        function test_heroInBothThemes(data) {
            Theme.dark = data.dark
            PageSupport.signIn()
            const page = createTemporaryObject(pageComponent, scene, { postId: 5 })
            let rating = null
            tryVerify(function () {
                rating = findChild(page, "heroRating")
                return rating !== null && rating.visible && rating.height > 0
            })
            const label = findChild(rating, "ratingLabel")
            const summary = findChild(rating, "ratingSummary")
            verify(Qt.colorEqual(label.color, Theme.darkColors.text), "rating average in " + label.color)
            verify(Qt.colorEqual(summary.color, Theme.darkColors.textMuted), "vote count in " + summary.color)

            // The buttons end above the fade into the page.
            let hero = rating
            while (hero && !findChild(hero, "heroFade"))
                hero = hero.parent
            const fade = findChild(hero, "heroFade")
            const save = findChild(hero, "saveButton")
            const saveBottom = save.mapToItem(hero, 0, save.height).y
            verify(saveBottom <= fade.y, "the buttons reach " + saveBottom + ", the fade starts at " + fade.y)
        }
    }
}
