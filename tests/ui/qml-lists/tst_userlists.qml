import QtQuick
import QtTest
import Velmora.Ui

Item {
    id: scene
    width: 900
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property var result: "unset"
    property var route: null
    property int toggles: 0
    readonly property string pic: "qrc:/Velmora/Ui/assets/img/noimage.jpg"
    function keep(r) { scene.route = r }

    Component {
        id: listCard
        ListCard { width: 220 }
    }
    Component {
        id: pickRow
        PickRow { width: 300 }
    }

    TestCase {
        name: "UserLists"
        when: windowShown

        function init() {
            if (scene.route && scene.route.visible) {
                scene.route.done(undefined)
                tryVerify(function () { return !scene.route || !scene.route.visible })
                wait(0)
            }
            scene.result = "unset"
            scene.route = null
            scene.toggles = 0
        }

        function pictures(card) {
            const row = findChild(card, "listThumbnails")
            const out = []
            for (let i = 0; i < row.children.length; ++i) {
                const cell = row.children[i]
                const picture = findChild(cell, "listThumbnail")
                if (picture)
                    out.push(picture)
            }
            return out
        }

        function test_thumbnailLayouts_data() {
            return [
                { tag: "none", thumbnails: [], cells: 0, shown: 0 },
                { tag: "one fills the tile", thumbnails: [scene.pic], cells: 1, shown: 1 },
                { tag: "three and an empty cell", thumbnails: [scene.pic, scene.pic, scene.pic], cells: 4, shown: 3 },
                { tag: "six cut to four", thumbnails: [scene.pic, scene.pic, scene.pic, scene.pic, scene.pic, scene.pic],
                  cells: 4, shown: 4 },
            ]
        }
        function test_thumbnailLayouts(data) {
            // Without a width the cells fetch no pictures.
            const card = createTemporaryObject(listCard, scene, {
                width: 0,
                list: { id: 3, title: "لیست", count: 2, thumbnails: data.thumbnails }
            })
            const cells = pictures(card)
            compare(cells.length, data.cells)
            compare(cells.filter(function (p) { return p.visible }).length, data.shown)
            if (data.cells === 1)
                compare(cells[0].width, card.width)
            compare(findChild(card, "listEmptyIcon").visible, data.cells === 0)
            compare(card.implicitHeight, card.width * 9 / 16 + 58)
        }

        // A list's name stands at the start side (the right) of its card and
        // of its add-to-list row whatever its script, as the count under it.
        function test_namesStartAtTheRight_data() {
            return [{ tag: "card, Latin", view: "card", name: "My picks" },
                    { tag: "card, Persian", view: "card", name: "فیلم‌های جنایی" },
                    { tag: "row, Latin", view: "row", name: "My picks!" },
                    { tag: "row, Persian", view: "row", name: "برای آخر هفته" }]
        }
        function test_namesStartAtTheRight(data) {
            const view = data.view === "card"
                ? createTemporaryObject(listCard, scene, { list: { id: 4, title: data.name, count: 2 } })
                : createTemporaryObject(pickRow, scene, { title: data.name, subtitle: "2 عنوان" })
            const name = findChild(view, data.view === "card" ? "listTitle" : "pickTitle")
            const count = findChild(view, data.view === "card" ? "listCountLine" : "pickSubtitle")
            compare(name.effectiveHorizontalAlignment, Text.AlignRight)
            compare(count.effectiveHorizontalAlignment, Text.AlignRight)
            // Read as written inside: the mark after the name stays at its end.
            if (data.name.endsWith("!"))
                compare(name.text.replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, ""), data.name)
        }

        function test_savePill_data() {
            return [
                { tag: "no action: no pill", action: false, saved: false, count: 3, number: false },
                { tag: "saved with a count", action: true, saved: true, count: 3, number: true },
                { tag: "count 0: icon only", action: true, saved: false, count: 0, number: false },
            ]
        }
        function test_savePill(data) {
            const card = createTemporaryObject(listCard, scene, {
                list: { id: 3, title: "لیست", count: 2, owner: "علی", saveCount: data.count, isSaved: data.saved },
                toggleSaveAction: data.action ? function () { scene.toggles += 1 } : null
            })
            const pill = findChild(card, "savePill")
            compare(pill.visible, data.action)
            compare(findChild(card, "savePillCount").visible, data.number)
            compare(findChild(card, "savePillIcon").filled, data.saved)
            compare(findChild(card, "listCountLine").text, Rtl.text("2 عنوان · علی"))
            compare(pill.activeFocusOnTab, data.action)
            if (data.action) {
                mouseClick(pill)
                compare(scene.toggles, 1)
                // And by keys: the pill is a Tab stop that Space and Enter press.
                pill.forceActiveFocus()
                keyClick(Qt.Key_Space)
                keyClick(Qt.Key_Return)
                compare(scene.toggles, 3)
            }
        }

        function openForm(list) {
            ListDialogs.showListForm(scene, list, scene.keep).then(function (v) { scene.result = v })
            verify(scene.route)
            tryCompare(scene.route, "opacity", 1)
            return scene.route.dialog
        }

        function test_formClosedOtherwiseGivesFalse_data() {
            return [{ tag: "cancel" }, { tag: "backdrop" }, { tag: "close button" }]
        }
        function test_formClosedOtherwiseGivesFalse(data) {
            const dialog = openForm(null)
            if (data.tag === "cancel")
                mouseClick(findChild(dialog, "listFormCancel"))
            else if (data.tag === "backdrop")
                mouseClick(scene, 5, 5)
            else
                mouseClick(findChild(dialog, "dialogClose"))
            tryCompare(scene, "result", false)
        }

        function test_formButtonFollowsTheTitle() {
            const dialog = openForm({ id: 4, title: "ق", description: "" })
            compare(findChild(dialog, "listFormHeading").text, Rtl.text("ویرایش لیست"))
            const submit = findChild(dialog, "listFormSubmit")
            compare(submit.label, "ذخیره")
            verify(!submit.interactive)
            const box = findChild(dialog, "listTitleBox")
            box.editor.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick("b")
            tryVerify(function () { return submit.interactive })
            // Enter does not send the form.
            keyClick(Qt.Key_Return)
            wait(10)
            verify(!dialog.form.busy)
        }
    }
}
