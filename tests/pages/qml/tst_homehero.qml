import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Home
import Velmora.Testing

// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// The home hero's texts and icons read in both themes over its brightest
// backing, measured on the drawn pixels: a white poster behind the fade (the
// white window where the scene graph draws no pictures, as offscreen, which
// is the same backing).
Item {
    id: scene
    width: 1000
    height: 430
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: heroComponent
        HomeHero { width: scene.width }
    }

    TestCase {
        name: "HomeHero"
        when: windowShown

        function cleanup() {
            Theme.apply(true)
            PageSupport.signOut()
        }

        function test_textsReadOverAWhitePoster_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }
        function test_textsReadOverAWhitePoster(data) {
            Theme.apply(data.dark)
            PageSupport.signIn()
            const hero = createTemporaryObject(heroComponent, scene)
            // The band is incubated over frames once the page is there.
            tryVerify(() => {
                const band = findChild(hero, "heroBand")
                return band !== null && band.visible
            }, 20000)
            const title = findChild(hero, "heroTitle")
            tryCompare(title, "text", "فیلم روشن", 20000)
            tryVerify(() => {
                for (let item = title; item && item !== hero; item = item.parent)
                    if (item.opacity < 1)
                        return false
                return true
            }, 20000)
            verify(findChild(hero, "heroPlot").visible)
            waitForRendering(hero)

            const info = title.parent
            compare(PageSupport.unreadableTexts(info), [])
        }
    }
}
