import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Testing

// FakeFeed is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

Item {
    id: scene
    width: 1000
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    property var route: null
    property var result: "unset"
    function keep(r) { scene.route = r }

    TestCase {
        name: "AdvancedSearch"
        when: windowShown

        function init() {
            Theme.apply(true)
            FakeFeed.offerTerms(false)
            scene.result = "unset"
            scene.route = null
        }
        function cleanup() {
            if (scene.route && scene.route.visible) {
                scene.route.done(undefined)
                tryVerify(() => !scene.route || !scene.route.visible)
            }
            Theme.apply(true)
        }

        function open(query) {
            FeatureDialogs.showAdvancedSearch(scene, query, scene.keep).then(function (v) { scene.result = v })
            verify(scene.route)
            tryCompare(scene.route, "opacity", 1)
            return scene.route.dialog
        }
        function part(dialog, name) { return findChild(dialog, name) }
        function plain(text) { return text.replace("\u200f", "") }
        function segment(dialog, group, label) {
            const row = part(dialog, group)
            let found = null
            function walk(item) {
                if (item.objectName === "segment" && item.label === label)
                    found = item
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(row)
            return found
        }
        // The rows of the open option list, by label.
        function optionRow(dialog, label) {
            const list = part(dialog, "optionRows")
            let found = null
            function walk(item) {
                if (item.label !== undefined && item.multi !== undefined && item.label === label)
                    found = item
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(list.contentItem)
            return found
        }
        function optionLabels(dialog) {
            const list = part(dialog, "optionRows")
            const out = []
            function walk(item) {
                if (item.label !== undefined && item.multi !== undefined && item.visible)
                    out.push(item.label)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(list.contentItem)
            return out
        }
        function grab(name) {
            if (FakeFeed.grabDir !== "")
                grabImage(scene).save(FakeFeed.grabDir + "/advanced-" + name + ".png")
        }

        function test_startsFromTheQuery() {
            const dialog = open({ s: "dune", sort: "3", genre: "11,12,13" })
            compare(part(dialog, "advancedText").text, "dune")
            verify(part(dialog, "advancedText").focused)
            compare(plain(part(part(dialog, "field_sort"), "fieldLabel").text), "امتیاز IMDb")
            verify(part(dialog, "field_sort").active)
            compare(plain(part(part(dialog, "field_genre"), "fieldLabel").text), "ژانر (3)")
            verify(!part(dialog, "field_country").active)
            verify(part(dialog, "clearFilters").visible)
        }

        function test_enterSearchesWithTheFilters() {
            const dialog = open({ s: "old", sort: "2" })
            const text = part(dialog, "advancedText")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_N)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_W)
            keyClick(Qt.Key_Return)
            tryVerify(() => scene.result !== "unset")
            compare(scene.result.s, "new")
            compare(scene.result.sort, "2")
        }

        function test_primaryButtonSearches() {
            const dialog = open({})
            mouseClick(segment(dialog, "movieTypes", "سریال"))
            mouseClick(segment(dialog, "languages", "زیرنویس"))
            mouseClick(part(dialog, "submitSearch"))
            tryVerify(() => scene.result !== "unset")
            compare(scene.result.movieType, "series")
            compare(scene.result.subOrDub, "2")
            compare(scene.result.s, undefined)
        }

        function test_clearingShowsOnlyWithFilters() {
            const dialog = open({})
            const clear = part(dialog, "clearFilters")
            keyClick(Qt.Key_X)
            verify(!clear.visible)
            mouseClick(segment(dialog, "movieTypes", "فیلم"))
            verify(clear.visible)
            // Clicks land where the row has placed the button that just showed.
            tryVerify(() => !isPolishScheduled(clear.parent))
            mouseClick(clear)
            verify(!clear.visible)
            compare(part(dialog, "advancedText").text, "x")
            verify(segment(dialog, "movieTypes", "همه").selected)
        }

        function test_singlePickGoesBack() {
            const dialog = open({})
            mouseClick(part(dialog, "field_imdbRate"))
            compare(plain(part(dialog, "fieldName").text), "امتیاز IMDb")
            verify(part(dialog, "fieldBack").visible)
            compare(optionLabels(dialog), ["پیش‌فرض", "بالای 9", "بالای 8", "بالای 7", "بالای 6", "بالای 5"])
            verify(!part(dialog, "optionConfirm").visible)
            mouseClick(optionRow(dialog, "بالای 7"))
            tryVerify(() => part(dialog, "field_imdbRate") !== null && part(dialog, "field_imdbRate").visible)
            compare(plain(part(part(dialog, "field_imdbRate"), "fieldLabel").text), "بالای 7")
            // "پیش‌فرض" sets it back to 0.
            mouseClick(part(dialog, "field_imdbRate"))
            mouseClick(optionRow(dialog, "پیش‌فرض"))
            tryVerify(() => part(dialog, "field_imdbRate").visible)
            verify(!part(dialog, "field_imdbRate").active)
        }

        function test_multiplePicksStayUntilConfirmed() {
            FakeFeed.offerTerms(true)
            const dialog = open({})
            mouseClick(part(dialog, "field_genre"))
            tryVerify(() => optionLabels(dialog).length === 6)
            compare(optionLabels(dialog)[0], "همه")
            mouseClick(optionRow(dialog, "درام"))
            mouseClick(optionRow(dialog, "کمدی"))
            verify(part(dialog, "fieldBack").visible)
            mouseClick(part(dialog, "optionConfirm"))
            tryVerify(() => part(dialog, "field_genre").visible)
            compare(plain(part(part(dialog, "field_genre"), "fieldLabel").text), "ژانر (2)")
            // Back by the header, and by Escape; the picks stay.
            mouseClick(part(dialog, "field_genre"))
            mouseClick(optionRow(dialog, "کمدی"))
            mouseClick(part(dialog, "fieldBack"))
            tryVerify(() => part(dialog, "field_genre").visible)
            compare(plain(part(part(dialog, "field_genre"), "fieldLabel").text), "درام")
            mouseClick(part(dialog, "field_genre"))
            mouseClick(optionRow(dialog, "همه"))
            keyClick(Qt.Key_Escape)
            tryVerify(() => part(dialog, "field_genre").visible)
            verify(!part(dialog, "field_genre").active)
            verify(scene.route.visible)
        }

        function test_escapeTwiceGivesNothing() {
            const dialog = open({ s: "x" })
            mouseClick(part(dialog, "field_country"))
            keyClick(Qt.Key_Escape)
            tryVerify(() => part(dialog, "field_country").visible)
            verify(scene.route.visible)
            keyClick(Qt.Key_Escape)
            tryCompare(scene, "result", undefined)
        }

        function test_closedOtherwise_data() {
            return [{ tag: "close button" }, { tag: "beside the card" }]
        }
        function test_closedOtherwise(data) {
            const dialog = open({ s: "x" })
            mouseClick(segment(dialog, "movieTypes", "انیمه"))
            if (data.tag === "close button")
                mouseClick(part(dialog, "dialogClose"))
            else
                mouseClick(scene, 5, 5)
            tryCompare(scene, "result", undefined)
        }

        function test_withoutTheLoaderOnlyTheAllRow() {
            const dialog = open({})
            for (const key of ["genre", "country", "release"]) {
                mouseClick(part(dialog, "field_" + key))
                compare(optionLabels(dialog), ["همه"], key)
                verify(!part(dialog, "fieldOptions").loading, key)
                keyClick(Qt.Key_Escape)
                tryVerify(() => part(dialog, "field_" + key).visible)
            }
        }

        function test_pictures_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }
        function test_pictures(data) {
            if (FakeFeed.grabDir === "")
                skip("VELMORA_GRAB_DIR is not set")
            Theme.apply(data.dark)
            FakeFeed.offerTerms(true)
            const dialog = open({ s: "Breaking Bad", sort: "3", genre: "11,12", movieType: "series" })
            grab(data.tag + "-main")
            mouseClick(part(dialog, "field_country"))
            tryVerify(() => optionLabels(dialog).length === 5)
            mouseClick(optionRow(dialog, "ژاپن"))
            grab(data.tag + "-field")
        }
    }
}
