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
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    property var route: null
    property bool closed: false
    function keep(r) { scene.route = r }

    TestCase {
        name: "UpdateDialog"
        when: windowShown

        function init() {
            Theme.apply(true)
            scene.closed = false
            scene.route = null
        }
        function cleanup() {
            if (scene.route && scene.route.visible) {
                scene.route.done(undefined)
                tryVerify(() => !scene.route || !scene.route.visible)
            }
            Theme.apply(true)
        }

        function open(endpoint, siteUrl, required, title) {
            FeatureDialogs.showUpdateDialog(scene, endpoint, siteUrl, required, title, scene.keep)
                .then(function () { scene.closed = true })
            verify(scene.route)
            tryCompare(scene.route, "opacity", 1)
            return scene.route.dialog
        }
        function part(dialog, name) { return findChild(dialog, name) }
        function shown(dialog, name) {
            const item = part(dialog, name)
            return item !== null && item.visible
        }
        function stage(dialog) { return dialog.update.stage }
        function grab(name) {
            if (FakeFeed.grabDir === "")
                return
            grabImage(scene).save(FakeFeed.grabDir + "/update-" + name + ".png")
        }

        function test_withoutFeed() {
            const dialog = open("", "https://example.org/download", false)
            compare(stage(dialog), UpdateDialogState.None)
            compare(part(dialog, "updateHeading").text.replace("\u200f", ""), "بررسی نسخه جدید")
            verify(shown(dialog, "noUpdateText"))
            verify(shown(dialog, "updateSite"))
            verify(!shown(dialog, "updateInstall"))
            verify(shown(dialog, "dialogClose"))
            keyClick(Qt.Key_Escape)
            tryCompare(scene, "closed", true)
        }

        function test_requiredIgnoresEscapeAndTheBackdrop() {
            const dialog = open(FakeFeed.url("slow"), "https://example.org/download", true, "نسخه جدید لازم است")
            compare(stage(dialog), UpdateDialogState.Checking)
            verify(shown(dialog, "updateSpinner"))
            compare(part(dialog, "updateHeading").text.replace("\u200f", ""), "نسخه جدید لازم است")
            verify(!shown(dialog, "dialogClose"))
            keyClick(Qt.Key_Escape)
            mouseClick(scene, 10, 10)
            wait(50)
            verify(scene.route.visible)
            verify(!scene.closed)
        }

        function test_requiredAfterAFailedCheck_data() {
            return [
                { tag: "with a site: the site button only", site: "https://example.org/download", closable: false },
                { tag: "without a site: back to the blocked screen", site: "", closable: true },
            ]
        }
        function test_requiredAfterAFailedCheck(data) {
            const dialog = open(FakeFeed.url("error"), data.site, true)
            tryCompare(dialog.update, "stage", UpdateDialogState.Error)
            verify(shown(dialog, "updateErrorText"))
            compare(shown(dialog, "updateSite"), data.site !== "")
            compare(shown(dialog, "dialogClose"), data.closable)
            mouseClick(scene, 10, 10)
            wait(50)
            verify(!scene.closed)
            keyClick(Qt.Key_Escape)
            if (data.closable)
                tryCompare(scene, "closed", true)
            else
                verify(!scene.closed)
        }

        function test_noneFrom204() {
            const dialog = open(FakeFeed.url("none"), "", false)
            tryCompare(dialog.update, "stage", UpdateDialogState.None)
            verify(shown(dialog, "noUpdateText"))
            verify(!shown(dialog, "updateSite"))
        }

        function test_installingCanOnlyBeLeftByTheBackdrop() {
            const launches = FakeFeed.launches
            const dialog = open(FakeFeed.url("offer"), "", false)
            tryCompare(dialog.update, "stage", UpdateDialogState.Ready)
            compare(part(dialog, "updateHeading").text.replace(/[\u200e\u200f\u2066-\u2069]/g, ""), "نسخه 2.0.0 آماده نصب است")
            verify(shown(dialog, "releaseNotes"))
            compare(part(dialog, "releaseNotesText").textFormat, Text.PlainText)
            mouseClick(part(dialog, "updateInstall"))
            compare(stage(dialog), UpdateDialogState.Installing)
            verify(!shown(dialog, "dialogClose"))
            verify(!shown(dialog, "releaseNotes"))
            verify(!shown(dialog, "updateInstall"))
            tryVerify(() => dialog.update.received > 0)
            verify(part(dialog, "progressText").text.replace(/[\u200e\u200f]/g, "").indexOf(" از 3.0 MB") > 0)
            keyClick(Qt.Key_Escape)
            wait(50)
            verify(!scene.closed)
            mouseClick(scene, 10, 10)
            tryCompare(scene, "closed", true)
            // The installation goes on without the dialog.
            tryCompare(FakeFeed, "launches", launches + 1, 20000)
        }

        function test_rejectedSignatureKeepsTheNotes() {
            const dialog = open(FakeFeed.url("bad-signature"), "https://example.org/download", false)
            tryCompare(dialog.update, "stage", UpdateDialogState.Ready)
            mouseClick(part(dialog, "updateInstall"))
            tryCompare(dialog.update, "stage", UpdateDialogState.Error, 20000)
            verify(shown(dialog, "releaseNotes"))
            verify(shown(dialog, "updateErrorText"))
            verify(shown(dialog, "updateSite"))
            verify(shown(dialog, "dialogClose"))
        }

        // Pictures of every stage in both themes (with VELMORA_GRAB_DIR).
        function test_stagePictures_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }
        function test_stagePictures(data) {
            if (FakeFeed.grabDir === "")
                skip("VELMORA_GRAB_DIR is not set")
            const theme = data.tag
            Theme.apply(data.dark)
            let dialog = open(FakeFeed.url("slow"), "", true, "نسخه جدید لازم است")
            grab(theme + "-checking-required")
            scene.route.done(undefined)
            tryCompare(scene, "closed", true)

            scene.closed = false
            dialog = open("", "https://example.org/download", false)
            grab(theme + "-none")
            scene.route.done(undefined)
            tryCompare(scene, "closed", true)

            scene.closed = false
            dialog = open(FakeFeed.url("error"), "", true)
            tryCompare(dialog.update, "stage", UpdateDialogState.Error)
            grab(theme + "-error-required")
            scene.route.done(undefined)
            tryCompare(scene, "closed", true)

            scene.closed = false
            dialog = open(FakeFeed.url("offer"), "", false)
            tryCompare(dialog.update, "stage", UpdateDialogState.Ready)
            grab(theme + "-ready")
            mouseClick(part(dialog, "updateInstall"))
            tryVerify(() => dialog.update.fraction > 0.3)
            grab(theme + "-installing")
            scene.route.done(undefined)
            tryCompare(scene, "closed", true)

            scene.closed = false
            dialog = open(FakeFeed.url("offer-no-length"), "", false)
            tryCompare(dialog.update, "stage", UpdateDialogState.Ready)
            mouseClick(part(dialog, "updateInstall"))
            tryVerify(() => dialog.update.received > 1000000)
            grab(theme + "-installing-no-length")
            scene.route.done(undefined)
            tryCompare(scene, "closed", true)

            scene.closed = false
            dialog = open(FakeFeed.url("bad-signature"), "https://example.org/download", false)
            tryCompare(dialog.update, "stage", UpdateDialogState.Ready)
            mouseClick(part(dialog, "updateInstall"))
            tryCompare(dialog.update, "stage", UpdateDialogState.Error, 20000)
            grab(theme + "-error-after-install")
        }
    }
}
