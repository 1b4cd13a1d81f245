import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Testing

Item {
    id: scene
    width: 600
    height: 400
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property int clicks: 0
    function count() { clicks += 1 }

    Component {
        id: hoverBox
        HoverBox {
            width: 80
            height: 40
            Text { text: "x" }
        }
    }
    Component {
        id: btn
        Btn { label: "ذخیره"; kind: BtnKind.Primary }
    }
    Component {
        id: iconBtn
        IconBtn { icon: Icons.Bell }
    }
    Component {
        id: badge
        CountBadge {}
    }
    Component {
        id: menuEntry
        MenuEntry { label: "سرعت"; width: 200 }
    }

    Component {
        id: segmented
        Segmented {
            items: [{ label: "رمز عبور", value: 0 }, { label: "کد پیامکی", value: 1 }, { label: "ورود سریع", value: 2 }]
        }
    }
    Component {
        id: colourLog
        Connections {
            property var seen: []
            // The watched box, untyped: Connections knows its target only as an object.
            property var box: target
            function onColorChanged() { seen.push(Qt.rgba(box.color.r, box.color.g, box.color.b, box.color.a)) }
        }
    }

    Component {
        id: tabStop
        Rectangle { width: 20; height: 20; activeFocusOnTab: true }
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() { scene.clicks = 0 }

        function fillOf(item, name) { return findChild(item, name).color }

        function test_hoverBoxWithoutActionIsInert() {
            // A box without an action over one with an action: the click
            // passes through to the one beneath.
            const below = createTemporaryObject(hoverBox, scene, { action: scene.count })
            const box = createTemporaryObject(hoverBox, scene, { selected: true })
            compare(box.opacity, 0.35)
            mouseMove(box, 40, 20)
            compare(box.hovered, false)
            compare(fillOf(box, "hoverBoxFill").a, 0)
            compare(box.foreground, Theme.colors.textMuted)
            mouseClick(box, 40, 20)
            compare(scene.clicks, 1)
            compare(below.opacity, 1)
        }

        function test_hoverBoxActiveLooks() {
            const box = createTemporaryObject(hoverBox, scene, { action: scene.count, selected: true })
            compare(box.active, true)
            compare(box.fill, Theme.colors.hover)
            compare(box.foreground, Theme.colors.text)
            mousePress(box, 40, 20)
            compare(box.fill, Theme.colors.pressed)
            mouseRelease(box, 40, 20)
            compare(box.fill, Theme.colors.hover)
            compare(scene.clicks, 1)

            const plain = createTemporaryObject(hoverBox, scene, { action: scene.count, y: 100 })
            compare(plain.active, false)
            compare(plain.foreground, Theme.colors.textMuted)
            mouseMove(plain, 10, 10)
            tryCompare(plain, "active", true)
        }

        function test_loadingButtonIsInert() {
            const b = createTemporaryObject(btn, scene, { action: scene.count, loading: true })
            compare(b.opacity, 1)
            verify(findChild(b, "btnSpinner").visible)
            mouseClick(b)
            compare(scene.clicks, 0)
            mouseMove(b, 10, 10)
            compare(b.fill, Theme.brandFill)
            b.loading = false
            mouseMove(b, 12, 12)
            tryCompare(b, "fill", Theme.brandFillHover)
            mouseClick(b)
            compare(scene.clicks, 1)
        }

        function test_disabledButtons() {
            const primary = createTemporaryObject(btn, scene)
            compare(primary.opacity, 0.5)
            mouseMove(primary, 10, 10)
            compare(primary.hovered, true)
            compare(primary.fill, Theme.brandFill)
            mouseClick(primary)
            compare(scene.clicks, 0)

            const ghost = createTemporaryObject(btn, scene, { kind: BtnKind.Ghost, y: 100 })
            mouseMove(ghost, 10, 10)
            compare(ghost.hovered, true)
            compare(ghost.fill, Theme.colors.hover)
            compare(ghost.foreground, Theme.colors.text)
        }

        // White on the brand red reads: the primary button idle and under
        // the pointer, and the count badge, as drawn (the label's pixels
        // against the fill's).
        function test_whiteOnBrandRedReads_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }
        function test_whiteOnBrandRedReads(data) {
            Theme.apply(data.dark)
            const b = createTemporaryObject(btn, scene, { action: scene.count, x: 20, y: 20 })
            const pill = createTemporaryObject(badge, scene, { text: "12", x: 200, y: 20 })
            waitForRendering(b)
            compare(TestHooks.unreadableTexts(b), [])
            compare(TestHooks.unreadableTexts(pill), [])
            verify(TestHooks.contrast(b.foreground, b.fill) >= 4.5)
            mouseMove(b, 10, 10)
            tryCompare(b, "hovered", true)
            verify(TestHooks.contrast(b.foreground, b.fill) >= 4.5, "under the pointer")
            compare(TestHooks.unreadableTexts(b), [])
            Theme.apply(true)
        }

        // The chosen segment is the accent with its dark text, in both
        // themes: the fade to it passes only through tints of the accent over
        // the box (never a darker, brownish blend), it ends on the accent
        // itself, and every label reads. At rest a segment's fill is the
        // accent made clear, which is what keeps the fade on its hue.
        function test_selectedSegmentIsTheAccent_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }
        function test_selectedSegmentIsTheAccent(data) {
            Theme.apply(data.dark)
            const box = createTemporaryObject(segmented, scene, { value: 0, x: 20, y: 20 })
            const segments = []
            for (let i = 0; i < 3; ++i)
                segments.push(findChild(box, "segment").parent.children[i])
            const fill = findChild(segments[1], "hoverBoxFill")
            const surface = Theme.colors.surface
            const accent = Theme.orange
            compare(Qt.rgba(segments[1].fill.r, segments[1].fill.g, segments[1].fill.b, 1), accent)
            compare(segments[1].fill.a, 0)
            const log = createTemporaryObject(colourLog, scene, { target: fill })
            box.value = 1
            tryVerify(() => Qt.colorEqual(fill.color, accent), 20000)
            // Each colour the fill passed through, laid over the box, lies
            // between the box and the accent in every channel.
            const between = (c, a, b) => c >= Math.min(a, b) - 0.01 && c <= Math.max(a, b) + 0.01
            for (const c of log.seen) {
                const r = c.r * c.a + surface.r * (1 - c.a), g = c.g * c.a + surface.g * (1 - c.a),
                      b = c.b * c.a + surface.b * (1 - c.a)
                verify(between(r, surface.r, accent.r) && between(g, surface.g, accent.g)
                       && between(b, surface.b, accent.b), "the fade passed through " + c)
            }
            waitForRendering(box)
            const picture = grabImage(box)
            const at = segments[1].mapToItem(box, 4, 14)
            const drawn = picture.pixel(at.x, at.y)
            verify(Math.abs(drawn.r - accent.r) < 0.01 && Math.abs(drawn.g - accent.g) < 0.01
                   && Math.abs(drawn.b - accent.b) < 0.01, "drawn as " + drawn)
            compare(TestHooks.unreadableTexts(box), [])
            Theme.apply(true)
        }

        function test_buttonSize() {
            const b = createTemporaryObject(btn, scene, { action: scene.count })
            compare(b.height, 40)
            verify(b.width > 40)
        }

        function test_iconBadgeAtTheTopEndCorner() {
            const b = createTemporaryObject(iconBtn, scene, { x: 300, y: 100, action: scene.count, badge: "12" })
            compare(b.width, 36)
            compare(b.height, 34)
            const pill = findChild(b, "iconBadge")
            verify(pill.visible)
            const icon = pill.parent
            const at = pill.mapToItem(icon, 0, 0)
            compare(at.y, -6)
            // The end is the left side in the mirrored layout.
            compare(at.x, -8)
            const inBox = pill.mapToItem(b, 0, 0)
            verify(inBox.x < 8 + (36 - 18) / 2)
        }

        function test_fixedDarkSet() {
            Theme.apply(false)
            const b = createTemporaryObject(iconBtn, scene, { action: scene.count, colors: Theme.darkColors })
            compare(b.foreground, Theme.darkColors.textMuted)
            const themed = createTemporaryObject(iconBtn, scene, { action: scene.count })
            compare(themed.foreground, Theme.lightColors.textMuted)
            Theme.apply(true)
            compare(themed.foreground, Theme.darkColors.textMuted)
        }

        function test_overVideoLook_data() {
            return [
                { tag: "icon button", control: iconBtn, props: {}, width: 40, height: 38, fill: 0.16 },
                { tag: "menu entry", control: menuEntry, props: {}, width: 200, height: 34, fill: 0.12 },
                { tag: "compact menu entry", control: menuEntry, props: { compact: true }, width: 200, height: 30,
                  fill: 0.12 },
            ]
        }

        // Over the video a control keeps its size and its white look in
        // either theme, and a hover fills it with translucent white.
        function test_overVideoLook(data) {
            const wasDark = Theme.dark
            for (const dark of [false, true]) {
                Theme.apply(dark)
                const props = Object.assign({ overVideo: true, action: scene.count, x: 100, y: 100 }, data.props)
                const c = createTemporaryObject(data.control, scene, props)
                compare(c.width, data.width, "width")
                compare(c.height, data.height, "height")
                compare(c.foreground, Qt.color("white"), "text at rest")
                mouseMove(c, c.width / 2, c.height / 2)
                tryCompare(c, "hovered", true)
                compare(c.foreground, Qt.color("white"), "text while hovered")
                compare(c.fill, Qt.rgba(1, 1, 1, data.fill), "hover fill")
                mousePress(c, c.width / 2, c.height / 2)
                compare(c.fill, Theme.darkColors.pressed, "press fill")
                mouseRelease(c, c.width / 2, c.height / 2)
            }
            Theme.apply(wasDark)
        }

        // The current entry of a menu is orange: bold over the video, in the
        // theme's orange text elsewhere.
        function test_currentMenuEntry() {
            const plain = createTemporaryObject(menuEntry, scene, { current: true, action: scene.count })
            compare(plain.height, 36)
            const plainText = findChild(plain, "menuEntryText")
            compare(plainText.color, Theme.colors.orangeText)
            compare(plainText.font.bold, false)
            const over = createTemporaryObject(menuEntry, scene, { current: true, overVideo: true, action: scene.count })
            const overText = findChild(over, "menuEntryText")
            compare(overText.color, Theme.orange)
            compare(overText.font.bold, true)
            over.current = false
            compare(overText.color, Qt.color("white"))
            compare(overText.font.bold, false)
        }

        function test_keyboardPressesButtons_data() {
            return [{ tag: "text button", control: btn }, { tag: "hover box", control: hoverBox },
                    { tag: "icon button", control: iconBtn }, { tag: "menu entry", control: menuEntry },
                    { tag: "icon button over video", control: iconBtn, overVideo: true }]
        }

        // Tab reaches a control that acts (not an inert one before it), the
        // focus shows as a ring, and Enter, Return and Space press it; with a
        // modifier they are left to the shortcuts.
        function test_keyboardPressesButtons(data) {
            const start = createTemporaryObject(tabStop, scene)
            const look = data.overVideo ? { overVideo: true } : {}
            const inert = createTemporaryObject(data.control, scene, Object.assign({ y: 50 }, look))
            const control = createTemporaryObject(data.control, scene, Object.assign({ y: 100, action: scene.count }, look))
            start.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(control.activeFocus)
            verify(!inert.activeFocus)
            const rings = []
            for (let i = 0; i < control.children.length; ++i) {
                if (String(control.children[i]).startsWith("FocusRing"))
                    rings.push(control.children[i])
            }
            compare(rings.length, 1)
            verify(rings[0].visible)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            compare(scene.clicks, 3)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            keyClick(Qt.Key_A)
            compare(scene.clicks, 3)
            keyClick(Qt.Key_Backtab)
            verify(start.activeFocus)
            verify(!rings[0].visible)
        }

        function test_countBadgeGrows() {
            const small = createTemporaryObject(badge, scene, { text: "5" })
            compare(small.height, 16)
            compare(small.width, 16)
            const large = createTemporaryObject(badge, scene, { text: "5", large: true })
            compare(large.height, 18)
            compare(large.width, 20)
            const wide = createTemporaryObject(badge, scene, { text: "128", large: true })
            verify(wide.width > 20)
        }
    }
}
