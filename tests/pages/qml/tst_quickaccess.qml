import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Home

// The home page's quick-access tiles keep every label on one line, whole,
// from the narrowest tiles to wide ones, and draw without shader effects
// (the home page's first frame would wait for their shaders).
Item {
    id: scene
    width: 1900
    height: 500
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: quickComponent
        QuickAccess { page: HomePageState {} }
    }

    TestCase {
        name: "QuickAccess"
        when: windowShown

        function test_labelsShowWhole_data() {
            // 1000, 1280 and 1800 px windows less the rail, and the width that
            // gives the narrowest tiles (190 px).
            return [
                { tag: "narrowest tiles", width: 64 + 1190 },
                { tag: "1000 px window", width: 1000 - 72 },
                { tag: "1280 px window", width: 1280 - 72 },
                { tag: "1800 px window", width: 1800 - 72 },
            ]
        }
        function test_labelsShowWhole(data) {
            const quick = createTemporaryObject(quickComponent, scene, { width: data.width })
            const grid = findChild(quick, "quickGrid")
            tryVerify(function () { return grid.children.length > 6 })
            let labels = 0
            for (let i = 0; i < grid.children.length; ++i) {
                const tile = grid.children[i]
                if (tile.objectName !== "quickTile")
                    continue
                const label = findChild(tile, "quickLabel")
                verify(label, "a tile without its label")
                labels += 1
                verify(!label.truncated, label.text + " is cut at a tile " + tile.width + " px wide")
                compare(label.lineCount, 1)
                verify(label.contentWidth <= label.width + 0.5, label.text)
                verify(label.font.pixelSize >= 11)
            }
            compare(labels, 6)
        }

        function test_tilesDrawWithoutEffects() {
            const quick = createTemporaryObject(quickComponent, scene, { width: 1208 })
            const grid = findChild(quick, "quickGrid")
            tryVerify(function () { return grid.children.length > 6 })
            const effects = []
            function walk(item) {
                if (String(item).indexOf("ShaderEffect") >= 0 || (item.layer && item.layer.enabled))
                    effects.push(String(item))
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(quick)
            compare(effects, [])
        }
    }
}
