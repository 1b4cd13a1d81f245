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

    TestCase {
        name: "TitleHero"
        when: windowShown

        function cleanup() {
            Theme.dark = true
            PageSupport.signOut()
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
            verify(Qt.colorEqual(summary.color, Theme.darkColors.textDim), "vote count in " + summary.color)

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
