import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages

Item {
    id: scene
    width: 700
    height: 400
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: routePage
        RoutePage { anchors.fill: parent }
    }

    TestCase {
        name: "RoutePage"
        when: windowShown

        function test_placeholders_data() {
            return [
                { tag: "title without id", location: "/title/abc", title: "جزئیات" },
            ]
        }

        function test_placeholders(data) {
            const view = createTemporaryObject(routePage, scene, { location: data.location })
            tryCompare(view, "status", Loader.Ready)
            compare(findChild(view.item, "placeholderTitle").text, Rtl.text(data.title))
            const location = findChild(view.item, "placeholderLocation")
            compare(location.text, data.location)
            compare(location.textFormat, Text.PlainText)
        }

        function test_home_data() {
            return [{ tag: "root", location: "/" }, { tag: "unknown", location: "/nowhere" }]
        }

        function test_home(data) {
            const view = createTemporaryObject(routePage, scene, { location: data.location })
            tryCompare(view, "status", Loader.Ready)
            verify(findChild(view.item, "homeScroll") !== null)
        }

        function test_titlePage() {
            const view = createTemporaryObject(routePage, scene, { location: "/title/42?resume=1" })
            tryCompare(view, "status", Loader.Ready)
            compare(view.item["postId"], 42)
            compare(view.item["resume"], true)
            verify(!findChild(view.item, "placeholderTitle"))
        }

        function test_rightToLeft() {
            const view = createTemporaryObject(routePage, scene, { location: "/title/abc" })
            tryCompare(view, "status", Loader.Ready)
            const title = findChild(view.item, "placeholderTitle")
            // Mirrored: the heading starts at the right edge.
            const at = title.mapToItem(scene, title.width - title.contentWidth, 0)
            verify(at.x > scene.width / 2)
            const location = findChild(view.item, "placeholderLocation")
            verify(location.mapToItem(scene, location.width - location.contentWidth, 0).x > scene.width / 2)
        }

        function test_routerContext() {
            compare(RouterContext.go("/movies"), false)
            const router = RouterContext.start()
            const view = createTemporaryObject(routePage, scene)
            view.location = Qt.binding(function () { return RouterContext.router ? RouterContext.router.current : "/" })
            compare(RouterContext.go("/title/abc"), true)
            compare(router.canGoBack, true)
            tryCompare(findChild(view.item, "placeholderTitle"), "text", Rtl.text("جزئیات"))
            // A location that does not parse is refused, never thrown.
            compare(RouterContext.go("/title/%zz"), false)
            compare(router.currentLocation, "/title/abc")
            router.pop()
            tryVerify(function () { return findChild(view.item, "homeScroll") !== null })
            RouterContext.stop()
            compare(RouterContext.router, null)
        }

        function test_routerDrivesThePage() {
            const view = createTemporaryObject(routePage, scene)
            tryCompare(view, "status", Loader.Ready)
            verify(findChild(view.item, "homeScroll") !== null)
            view.location = "/title/abc"
            tryCompare(findChild(view.item, "placeholderTitle"), "text", Rtl.text("جزئیات"))
        }

        function test_settingsPage() {
            const view = createTemporaryObject(routePage, scene, { location: "/settings" })
            tryCompare(view, "status", Loader.Ready)
            verify(findChild(view.item, "appearancePanel") !== null)
            verify(findChild(view.item, "updateButton") !== null)
            // Without the start-up hook the download settings take no room.
            compare(findChild(view.item, "downloadSettingsHolder").height, 0)
        }
    }
}
