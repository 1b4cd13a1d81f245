import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Lists
import Velmora.Testing

// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// The list owner's add panel, right to left: each result shows its poster at
// the right, the title beside it and the add button at the left.
Item {
    id: scene
    width: 900
    height: 600
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: panelComponent
        AddPanel { width: 700; listId: 3; existingIds: [8] }
    }

    TestCase {
        name: "AddPanel"
        when: windowShown

        function cleanup() { PageSupport.signOut() }

        function box(item) {
            const p = item.mapToItem(scene, 0, 0)
            return { x: p.x, y: p.y, width: item.width, height: item.height }
        }

        function findTitle(item, text) {
            if (item.objectName === "addPanelTitle" && item.text === text)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findTitle(item.children[i], text)
                if (found)
                    return found
            }
            return null
        }

        function test_resultsShowTheirTitles() {
            PageSupport.signIn()
            const panel = createTemporaryObject(panelComponent, scene)
            panel.search.edit("پدر")
            tryVerify(function () { return !panel.search.loading && panel.search.results.length === 2 })
            const grid = findChild(panel, "addPanelResults")
            tryVerify(function () { return grid.visible && grid.height > 0 })
            const expected = [["پدرخوانده", "افزودن"], ["رفقای خوب", "در لیست است"]]
            for (let i = 0; i < expected.length; ++i) {
                let title = null
                for (let c = 0; c < grid.children.length && !title; ++c) {
                    const found = findTitle(grid.children[c], expected[i][0])
                    if (found)
                        title = found
                }
                verify(title, "no result " + expected[i][0])
                // The result's own box.
                const cell = title.parent
                const cellBox = box(cell)
                const thumb = box(findChild(cell, "addPanelThumb"))
                const titleBox = box(title)
                const button = findChild(cell, "addPanelAdd")
                const buttonBox = box(button)
                compare(button.label, expected[i][1])
                // The poster 8 px in from the right edge.
                fuzzyCompare(thumb.x + thumb.width, cellBox.x + cellBox.width - 8, 1)
                // The title between the button and the poster, wide enough to read.
                verify(titleBox.width > 100, "title width " + titleBox.width)
                verify(title.contentWidth > 0)
                verify(titleBox.x + titleBox.width <= thumb.x, "the title runs over the poster")
                verify(buttonBox.x + buttonBox.width <= titleBox.x, "the button covers the title")
                fuzzyCompare(buttonBox.x, cellBox.x + 8, 1)
            }
        }
    }
}
