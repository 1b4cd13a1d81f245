import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Testing

// TestSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// The title page's add-to-list action as the page calls it: a guest gets a
// toast, a signed-in user the dialog with one readable row per list.
Item {
    id: scene
    width: 900
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ToastOverlay { id: toasts }

    property var settled: "unset"

    TestCase {
        name: "ListDialogs"
        when: windowShown

        function init() {
            ToastController.lifetimeMs = 60000
            ToastController.clear()
            scene.settled = "unset"
        }
        function cleanup() {
            // Closes a dialog left open, by its close button.
            const overlay = scene.Window.contentItem
            const close = findIn(overlay, function (item) { return item.objectName === "dialogClose" && item.visible })
            if (close) {
                mouseClick(close)
                tryVerify(function () {
                    return !findIn(overlay, function (item) { return item.objectName === "addToListCreate" && item.visible })
                })
            }
            ToastController.clear()
            ToastController.lifetimeMs = 3500
            TestSupport.setSignedIn(false)
        }

        function toastTexts() {
            const repeater = findChild(toasts.toastLayer, "toastRepeater")
            const out = []
            for (let i = 0; i < repeater.count; ++i)
                out.push(findChild(repeater.itemAt(i), "toastText").text)
            return out
        }

        // The box of item within the scene.
        function box(item) {
            const p = item.mapToItem(scene, 0, 0)
            return { x: p.x, y: p.y, width: item.width, height: item.height }
        }

        function test_guestGetsTheToast() {
            TestSupport.setSignedIn(false)
            ListDialogs.addToList(scene, 31, "فیلم").then(function (v) { scene.settled = v })
            tryCompare(scene, "settled", undefined)
            compare(toastTexts(), [Rtl.text("برای افزودن به لیست ابتدا وارد شوید")])
        }

        function test_signedInUserGetsReadableRows() {
            TestSupport.setSignedIn(true)
            // The page's own call; the dialog is reached through the window's
            // overlay once it shows.
            ListDialogs.addToList(scene, 31, "فیلم")
            let create = null
            tryVerify(function () {
                create = findIn(scene.Window.contentItem, function (item) { return item.objectName === "addToListCreate" })
                return create !== null && create.visible && create.width > 0
            })
            compare(toastTexts(), [])
            let rows = []
            tryVerify(function () {
                rows = []
                const overlay = scene.Window.contentItem
                const spinner = findIn(overlay, function (item) { return item.objectName === "addToListSpinner" })
                for (const title of ["فیلم‌های جنایی", "برای آخر هفته"]) {
                    const row = findIn(overlay, function (item) { return item.objectName === "addToListRow" && item.title === title })
                    if (row)
                        rows.push(row)
                }
                return rows.length === 2 && spinner && !spinner.visible
            })
            // The rows are laid out at their next polish, which a busy
            // machine can leave for a while after they are made.
            tryVerify(function () {
                return rows.concat([create]).every(function (row) {
                    const title = findChild(row, "pickTitle")
                    const subtitle = findChild(row, "pickSubtitle")
                    return title && subtitle && title.width > 100 && subtitle.width > 100
                })
            }, 20000, "the rows' texts are laid out")
            for (const row of rows.concat([create])) {
                const rowBox = box(row)
                const title = findChild(row, "pickTitle")
                const subtitle = findChild(row, "pickSubtitle")
                // The texts are as wide as the row leaves them and show whole.
                verify(title.width > 100, "title width " + title.width)
                verify(subtitle.width > 100, "subtitle width " + subtitle.width)
                verify(title.contentWidth > 0)
                // Right to left: the icon box at the right, the texts to its left.
                const iconBox = box(findChild(row, "pickIconBox"))
                fuzzyCompare(iconBox.x + iconBox.width, rowBox.x + rowBox.width - row.padding, 1)
                const titleBox = box(title)
                verify(titleBox.x + titleBox.width <= iconBox.x, "title overlaps the icon box")
                verify(titleBox.x >= rowBox.x + row.padding - 1, "title starts outside the row")
            }
            compare(findChild(rows[0], "pickSubtitle").text, Rtl.text("12 عنوان"))
        }

        // The first visual descendant of root that matches.
        function findIn(root, matches) {
            const stack = [root]
            while (stack.length > 0) {
                const item = stack.pop()
                if (matches(item))
                    return item
                for (let i = 0; i < item.children.length; ++i)
                    stack.push(item.children[i])
            }
            return null
        }
    }
}
