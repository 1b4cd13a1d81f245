import QtQuick
import QtTest
import Velmora.Pages.Home
import Velmora.Testing

// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// The names suggested under an actor field of the home search panel lie on
// a surface of their own, one name a row from the start side (the right),
// above the fields below.
Item {
    id: scene
    width: 900
    height: 500
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: fieldComponent
        Column {
            width: 400
            y: 40
            x: 40
            spacing: 14
            NameInput { width: 400; tax: "actor"; hint: "بازیگر" }
            // A field below, which the list covers.
            Rectangle { objectName: "fieldBelow"; width: 400; height: 40; color: "gray" }
        }
    }

    TestCase {
        name: "NameSuggestions"
        when: windowShown

        function cleanup() {
            PageSupport.signOut()
        }

        // Every item below the root with the object name, in the tree of
        // items.
        function all(item, name, out) {
            if (item.objectName === name)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                all(item.children[i], name, out)
            return out
        }

        function test_listOnItsSurfaceFromTheRight() {
            PageSupport.signIn()
            const column = createTemporaryObject(fieldComponent, scene)
            const input = column.children[0]
            const box = findChild(input, "nameField_actor")
            box.forceFocus()
            tryVerify(() => box.focused)
            for (const c of "sa")
                keyClick(c)
            const overlay = scene.Window.contentItem
            let rows = []
            tryVerify(() => (rows = all(overlay, "nameSuggestion", [])).length === 2, 20000)
            const surface = all(overlay, "nameSuggestionsSurface", [])[0]
            verify(surface.visible)
            // Each name on the surface, as wide as it leaves, from the right
            // (the popup takes its height at its next polish).
            const onSurface = (row) => {
                const area = surface.mapToItem(scene, 0, 0)
                const at = row.mapToItem(scene, 0, 0)
                return at.y >= area.y && at.y + row.height <= area.y + surface.height
            }
            tryVerify(() => rows.every(onSurface), 20000, "the names lie off the surface")
            for (const row of rows) {
                const text = all(row, "nameSuggestionText", [])[0]
                tryVerify(() => text.width > row.width - 30, 20000, "text width " + text.width + " of " + row.width)
                compare(text.effectiveHorizontalAlignment, Text.AlignRight)
            }
            // Above the field it covers: the surface is what shows there.
            const below = findChild(column, "fieldBelow")
            const point = below.mapToItem(overlay, below.width / 2, below.height / 2)
            verify(surface.mapToItem(overlay, 0, 0).y < point.y
                   && surface.mapToItem(overlay, 0, surface.height).y > point.y, "the list does not cover the field")
            tryVerify(() => {
                const shown = grabImage(overlay).pixel(point.x, point.y)
                return Math.abs(shown.r - 0.5) > 0.05 || Math.abs(shown.g - 0.5) > 0.05
            }, 20000, "the field below shows through")
        }
    }
}
