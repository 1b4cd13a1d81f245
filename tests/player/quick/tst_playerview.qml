import QtQuick
import QtTest
import Velmora.Player
import Velmora.Testing

// fakePlayer is set on the engine by the test program, where qmllint cannot
// see it.
// qmllint disable unqualified

Item {
    id: scene
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // Stands in for the shell and its shortcut holder.
    FocusScope {
        anchors.fill: parent
        focus: true
        Item {
            id: holder
            anchors.fill: parent
            focus: true
        }
    }

    // A white video frame, put under the view's bars by the test that needs it.
    Component {
        id: whiteFrame
        Rectangle { anchors.fill: parent; z: -1; color: "white" }
    }

    PlayerOverlay {
        id: overlay
        anchors.fill: parent
        onClosed: holder.forceActiveFocus()
    }

    TestCase {
        name: "PlayerView"
        when: windowShown

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = find(kids[i], name)
                if (found)
                    return found
            }
            return null
        }
        function all(item, name, out) {
            out = out || []
            if (!item)
                return out
            if (item.objectName === name && item.visible)
                out.push(item)
            const kids = item.children
            for (let i = 0; i < kids.length; ++i)
                all(kids[i], name, out)
            return out
        }
        // How long a wait for a state may take on a loaded machine.
        readonly property int limit: 30000

        function state() { return find(overlay, "playerView").viewState }
        function labelOf(entry) { return find(entry, "menuEntryText").text }
        // True while an item under `item` waits to be laid out.
        function polishing(item) {
            if (isPolishScheduled(item))
                return true
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                if (polishing(kids[i]))
                    return true
            }
            return false
        }
        // Opens a menu with its button, and waits until its entries are laid out.
        function openMenu(button) {
            mouseClick(find(overlay, button))
            const panel = find(overlay, "menuPanel")
            tryVerify(() => panel.visible && !polishing(panel), limit)
        }
        function ready(items) {
            fakePlayer.play(items)
            fakePlayer.loaded(100)
            fakePlayer.clear()
        }

        function init() {
            holder.forceActiveFocus()
        }
        function cleanup() {
            if (PlayerController.active)
                fakePlayer.close()
            fakePlayer.resetTimers()
        }

        function test_shownWhileARequestIsInstalled() {
            verify(!overlay.visible)
            fakePlayer.play(1)
            verify(overlay.visible)
            tryVerify(() => find(overlay, "playerFocus").activeFocus, limit)
            compare(find(overlay, "playerTitle").text, "خانه ساحلی")
            compare(find(overlay, "playerItemLabel").text, "قسمت 1")
            verify(find(overlay, "playerSpinner").visible)
            fakePlayer.loaded(100)
            verify(!find(overlay, "playerSpinner").visible)
            compare(find(overlay, "timeText").text, "0:00 / 1:40")
            fakePlayer.report("time-pos", 75.0)
            compare(find(overlay, "timeText").text, "1:15 / 1:40")
            fakePlayer.close()
            verify(!overlay.visible)
            verify(find(overlay, "playerView") === null)
            tryVerify(() => holder.activeFocus, limit)
        }

        function test_keys() {
            ready(1)
            tryVerify(() => find(overlay, "playerFocus").activeFocus, limit)
            keyClick(Qt.Key_Space)
            tryCompare(PlayerController, "paused", true, limit)
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            tryVerify(() => fakePlayer.seeks().indexOf("seek 60 relative+keyframes") >= 0, limit)
            keyClick(Qt.Key_Left, Qt.ControlModifier)
            keyClick(Qt.Key_M)
            tryCompare(PlayerController, "muted", true, limit)
            compare(find(overlay, "volumeSlider").value, 0)
            // Ctrl+Left is not a seek: the next seek to arrive is the next
            // Shift+Right, since the seeks reach the player in order.
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            tryVerify(() => fakePlayer.seeks().length >= 2, limit)
            compare(fakePlayer.seeks(), ["seek 60 relative+keyframes", "seek 60 relative+keyframes"])
            keyClick(Qt.Key_Escape)
            tryCompare(PlayerController, "active", false, limit)
        }

        function test_barsHideAndPointerWakes() {
            fakePlayer.setHideAfter(300)
            ready(1)
            const s = state()
            tryCompare(s, "barsShown", false, limit)
            const tap = find(overlay, "tapArea")
            compare(tap.cursorShape, Qt.BlankCursor)
            mouseMove(tap, 600, 400)
            compare(s.barsShown, true)
            compare(tap.cursorShape, Qt.ArrowCursor)
            tryCompare(s, "barsShown", false, limit)
            compare(find(overlay, "bottomBar").shown, false)
            // Moving over the controls wakes them too: the buttons do not
            // keep the movement from the view.
            const button = find(overlay, "speedButton")
            mouseMove(button, 10, 10)
            compare(s.barsShown, true)
            mouseMove(button, 12, 10)
            compare(s.barsShown, true)
            tryCompare(s, "barsShown", false, limit)
        }

        function test_speedMenu() {
            ready(1)
            openMenu("speedButton")
            compare(state().menu, PlayerViewState.Speed)
            verify(find(overlay, "menuPanel").visible)
            const entries = all(overlay, "speedEntry")
            compare(entries.length, 7)
            compare(labelOf(entries[2]), "عادی")
            verify(entries[2].current)
            compare(labelOf(entries[3]), "1.25x")
            mouseClick(entries[3])
            tryVerify(() => entries[3].current, limit)
            verify(!entries[2].current)
            compare(state().menu, PlayerViewState.Speed)
            // A tap on the video closes the menu and does not pause.
            mouseClick(find(overlay, "tapArea"), 600, 300)
            // The tap acts when its double-tap wait ends; once the menu has
            // closed that wait is over and nothing else is pending.
            tryCompare(state(), "menu", PlayerViewState.None, limit)
            verify(!PlayerController.paused)
            mouseClick(find(overlay, "tapArea"), 600, 300)
            tryCompare(PlayerController, "paused", true, limit)
        }

        function test_audioButtonAndMenu() {
            ready(1)
            fakePlayer.audioTracks(1)
            verify(!find(overlay, "audioButton").visible)
            fakePlayer.audioTracks(2)
            verify(find(overlay, "audioButton").visible)
            openMenu("audioButton")
            const entries = all(overlay, "audioEntry")
            compare(entries.length, 2)
            compare(labelOf(entries[0]), "فارسی")
            compare(labelOf(entries[1]), "English")
            mouseClick(entries[1])
            tryCompare(PlayerController, "audioId", "2", limit)
            verify(entries[1].current)
        }

        function test_subtitleMenu() {
            ready(1)
            openMenu("subtitlesButton")
            verify(find(overlay, "subsOff").current)
            verify(find(overlay, "noSubtitlesHint").visible)
            const scales = all(overlay, "scaleEntry")
            compare(scales.map(labelOf), ["70", "85", "100", "115", "130", "150"])
            verify(scales[2].current)
            mouseClick(scales[4])
            tryVerify(() => scales[4].current, limit)
            compare(PlayerController.subStyle.scale, 1.3)
            const colours = all(overlay, "colorEntry")
            compare(colours.map(e => e.tooltip), ["سفید", "زرد", "آبی", "سبز"])
            mouseClick(colours[1])
            compare(PlayerController.subStyle.color, "#FFE600")
            verify(colours[1].current)
            const box = find(overlay, "boxEntry")
            compare(labelOf(box), "کادر تیره پشت زیرنویس")
            mouseClick(box)
            compare(labelOf(box), "✓ کادر تیره پشت زیرنویس")
            const reset = find(overlay, "delayReset")
            compare(labelOf(reset), "0.0s")
            mouseClick(find(overlay, "delayLater"))
            compare(labelOf(reset), "+0.5s")
            mouseClick(find(overlay, "delayEarlier"))
            mouseClick(find(overlay, "delayEarlier"))
            compare(labelOf(reset), "-0.5s")
            mouseClick(reset)
            compare(labelOf(reset), "0.0s")
            // Earlier on the left, later on the right, whatever the direction.
            verify(find(overlay, "delayEarlier").mapToItem(scene, 0, 0).x < find(overlay, "delayLater").mapToItem(scene, 0, 0).x)
            // The menu stays open through all of it.
            compare(state().menu, PlayerViewState.Subs)
            keyClick(Qt.Key_Escape)
            compare(state().menu, PlayerViewState.None)
            verify(PlayerController.active)
        }

        function test_seekBarDragSeeksOnce() {
            ready(1)
            fakePlayer.report("time-pos", 20.0)
            const area = find(overlay, "seekArea")
            const y = area.height / 2
            mousePress(area, area.width * 0.1, y)
            mouseMove(area, area.width * 0.3, y, -1, Qt.LeftButton)
            mouseMove(area, area.width * 0.9, y, -1, Qt.LeftButton)
            compare(fakePlayer.seeks().length, 0)
            compare(PlayerController.position, 20e6)
            compare(find(overlay, "timeText").text, "0:20 / 1:40")
            mouseRelease(area, area.width * 0.9, y)
            tryVerify(() => fakePlayer.seeks().join() === "seek 90 absolute+keyframes", limit)
            // The label over the far left is flush with the bar's left end.
            mouseMove(area, 5, y)
            mouseMove(area, 0, y)
            const label = find(overlay, "seekLabel")
            verify(label.visible)
            compare(label.x, 0)
            mouseMove(area, area.width - 1, y)
            compare(label.x, area.width - 60)
        }

        function test_countdownBox() {
            ready(2)
            verify(find(overlay, "nextButton").visible)
            fakePlayer.report("eof-reached", true)
            const box = find(overlay, "countdownBox")
            verify(box.visible)
            compare(find(overlay, "countdownText").text, "قسمت بعد تا 8 ثانیه دیگر")
            mouseClick(find(overlay, "countdownCancel"))
            verify(!box.visible)
            // Now let it run out.
            fakePlayer.setCountdownTick(30)
            fakePlayer.report("eof-reached", false)
            fakePlayer.report("eof-reached", true)
            verify(box.visible)
            tryCompare(PlayerController, "index", 1, limit)
            verify(!box.visible)
            verify(!find(overlay, "nextButton").visible)
        }

        function test_errorBox() {
            fakePlayer.play(1)
            fakePlayer.error("HTTP error 403 Forbidden")
            const box = find(overlay, "errorBox")
            verify(box.visible)
            compare(find(overlay, "errorText").text, PlayerController.error)
            verify(!find(overlay, "playerSpinner").visible)
            mouseClick(find(overlay, "errorBack"))
            tryCompare(PlayerController, "active", false, limit)
        }

        // The bars' scrims keep the title, the label, the time and every
        // button's glyph readable over the brightest frame there is.
        function test_barsReadOverAWhiteFrame() {
            ready(2)
            const view = find(overlay, "playerView")
            createTemporaryObject(whiteFrame, view)
            verify(state().barsShown)
            verify(find(overlay, "playerItemLabel").visible)
            verify(find(overlay, "nextButton").visible)
            waitForRendering(view)
            compare(TestHooks.unreadableTexts(view), [])
        }

        function test_doubleClickTogglesFullscreen() {
            // However slowly the clicks arrive, the first is not yet a tap by
            // the time the second makes it a double click. (That a double tap
            // cancels the pending tap is the view state's own test.)
            fakePlayer.setDoubleTapWait(3600000)
            ready(1)
            const tap = find(overlay, "tapArea")
            mouseDoubleClickSequence(tap, 600, 300)
            compare(state().fullscreen, true)
            verify(!PlayerController.paused)
            keyClick(Qt.Key_Escape)
            compare(state().fullscreen, false)
            verify(PlayerController.active)
        }
    }
}
