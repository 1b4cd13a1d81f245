import QtQuick
import QtQuick.Templates as T
import QtTest
import Velmora.Ui

Item {
    id: scene
    width: 400
    height: 300
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: scrolled
        Flickable {
            width: 200
            height: 200
            contentHeight: 2000
            T.ScrollBar.vertical: AppScrollBar { objectName: "bar" }
        }
    }

    Component {
        id: tipped
        HoverBox {
            width: 60
            height: 30
            tooltip: "بستن"
        }
    }

    TestCase {
        name: "Theme"
        when: windowShown

        function test_scrollBarThumb() {
            const flick = createTemporaryObject(scrolled, scene)
            const bar = findChild(flick, "bar")
            compare(bar.width, 6)
            compare(bar.contentItem.color, Theme.colors.borderStrong)
            const at = bar.mapToItem(scene, 3, 10)
            mouseMove(scene, at.x, at.y)
            tryCompare(bar, "hovered", true)
            compare(bar.contentItem.color, Theme.colors.textDim)
            mouseMove(scene, 390, 290)
            tryCompare(bar, "hovered", false)
            compare(bar.contentItem.color, Theme.colors.borderStrong)
        }

        function test_tooltipOnAnInertBox() {
            const box = createTemporaryObject(tipped, scene, { x: 100, y: 100 })
            compare(box.opacity, 0.35)
            compare(box.toolTip, null)
            mouseMove(box, 30, 15)
            tryVerify(() => box.toolTip !== null && box.toolTip.visible, 20000)
            const tip = box.toolTip
            compare(tip.text, "بستن")
            compare(tip.delay, 500)
            // Made while hovered only: it goes with the pointer.
            mouseMove(scene, 390, 290)
            tryCompare(box, "toolTip", null, 20000)
        }

        function test_switchAtTheMidpoint() {
            Theme.apply(true)
            Theme.transitionMs = 40
            Theme.dark = false
            compare(Theme.colors.surface, "#161d27")
            tryCompare(Theme, "progress", 1)
            compare(Theme.colors.surface, "#ffffff")
            Theme.transitionMs = 200
            Theme.apply(true)
            compare(Theme.colors.surface, "#161d27")
        }
    }
}
