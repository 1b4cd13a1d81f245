import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Browse
import Velmora.Pages.Home
import Velmora.Pages.Reels

// The pages' own pressable parts by keyboard alone: each is a Tab stop in
// reading order, Enter and Space press it, an inert one is no stop.
Item {
    id: scene
    width: 1000
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property int presses: 0

    Component {
        id: historyChip
        HistoryChip { text: "تلماسه" }
    }
    Component {
        id: glassButton
        GlassButton { label: "تماشا"; icon: Icons.Search }
    }
    Component {
        id: reelSlide
        ReelSlide {
            width: 1000
            height: 700
            index: 0
            title: "کلیپ"
            caption: "یک\nدو\nسه\nچهار\nپنج"
            hasCaption: true
            captionToggle: true
            thumbnail: ""
            chips: []
            liked: false
            likesText: "0"
            commentsCountText: "0"
        }
    }
    Component {
        id: before
        Rectangle { width: 20; height: 20; activeFocusOnTab: true }
    }

    TestCase {
        name: "PageKeys"
        when: windowShown

        function init() { scene.presses = 0 }

        // The recent search's two halves: open, then remove.
        function test_historyChipHalves() {
            const start = createTemporaryObject(before, scene)
            const chip = createTemporaryObject(historyChip, scene, { x: 100 })
            const tapped = createTemporaryObject(signalSpy, scene, { target: chip, signalName: "tapped" })
            const removed = createTemporaryObject(signalSpy, scene, { target: chip, signalName: "removed" })
            start.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(findChild(chip, "historyChipMain").activeFocus)
            keyClick(Qt.Key_Return)
            compare(tapped.count, 1)
            compare(removed.count, 0)
            keyClick(Qt.Key_Tab)
            verify(findChild(chip, "historyChipRemove").activeFocus)
            keyClick(Qt.Key_Space)
            compare(removed.count, 1)
            compare(tapped.count, 1)
        }

        function test_glassButton() {
            const start = createTemporaryObject(before, scene)
            const button = createTemporaryObject(glassButton, scene, { x: 100, action: function () { scene.presses += 1 } })
            start.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(button.activeFocus)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Enter)
            compare(scene.presses, 2)
            // With a modifier it is no press.
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(scene.presses, 2)
            const inert = createTemporaryObject(glassButton, scene, { x: 300 })
            verify(!inert.activeFocusOnTab)
        }

        // "بیشتر" under a long caption unfolds it, and "بستن" folds it again.
        function test_reelCaptionToggle() {
            const slide = createTemporaryObject(reelSlide, scene)
            const toggle = findChild(slide, "captionToggle")
            verify(toggle.visible)
            verify(toggle.activeFocusOnTab)
            toggle.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(slide.captionExpanded)
            keyClick(Qt.Key_Return)
            verify(!slide.captionExpanded)
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
