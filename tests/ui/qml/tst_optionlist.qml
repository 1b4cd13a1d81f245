import QtQuick
import QtTest
import Velmora.Ui

Item {
    id: scene
    width: 500
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    property var reported: null
    function options(n) {
        const list = []
        for (let i = 1; i <= n; ++i)
            list.push({ label: "گزینه " + i, value: i })
        return list
    }

    Component {
        id: optionList
        OptionList {
            width: 400
            allLabel: "همه"
            onChanged: function (choice) { scene.reported = choice }
        }
    }

    TestCase {
        name: "OptionList"
        when: windowShown

        function init() { scene.reported = null }

        function rowLabels(list) {
            const view = findChild(list, "optionRows")
            const labels = []
            const children = view.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                const item = children[i]
                if (item.label !== undefined && item.visible)
                    labels.push(item)
            }
            labels.sort((a, b) => a.y - b.y)
            return labels
        }

        function test_filterThreshold_data() {
            return [{ tag: "12 options", count: 12, filter: false }, { tag: "13 options", count: 13, filter: true }]
        }

        function test_filterThreshold(data) {
            const list = createTemporaryObject(optionList, scene, { options: scene.options(data.count) })
            const box = findChild(list, "optionFilter")
            compare(box !== null, data.filter)
            if (data.filter)
                tryCompare(box, "focused", true)
        }

        function test_filterHidesTheFirstRow() {
            const list = createTemporaryObject(optionList, scene, { options: scene.options(13) })
            const box = findChild(list, "optionFilter")
            tryCompare(box, "focused", true)
            keyClick(Qt.Key_Space)
            keyClick("1")
            keyClick("3")
            keyClick(Qt.Key_Space)
            compare(box.text, " 13 ")
            tryVerify(function () { return rowLabels(list).length === 1 })
            compare(rowLabels(list)[0].label, "گزینه 13")
            box.text = ""
            tryVerify(function () { return rowLabels(list).length === 14 })
            compare(rowLabels(list)[0].label, "همه")
        }

        function test_singleChoice() {
            const list = createTemporaryObject(optionList, scene, { options: scene.options(8), selected: 7 })
            const rows = rowLabels(list)
            compare(rows[0].ticked, false)
            compare(rows[7].ticked, true)
            compare(rows[7].fg, Theme.orange)
            mouseClick(rows[0])
            compare(scene.reported, 0)
            mouseClick(rows[3])
            compare(scene.reported, 3)
            verify(!findChild(list, "optionConfirm").visible)
        }

        function test_multipleChoice() {
            let confirmed = 0
            const list = createTemporaryObject(optionList, scene, {
                options: scene.options(6), multi: true, selected: [3, 5],
                confirm: function () { confirmed += 1 }
            })
            const rows = rowLabels(list)
            compare(rows[0].ticked, false)
            compare(rows[3].ticked, true)
            mouseClick(rows[5])
            compare(scene.reported, [3])
            mouseClick(rows[0])
            compare(scene.reported, [])
            list.selected = []
            tryCompare(rows[0], "ticked", true)
            const confirm = findChild(list, "optionConfirm")
            verify(confirm.visible)
            mouseClick(confirm)
            compare(confirmed, 1)
            // The confirm button sits at the end edge: the left.
            verify(confirm.mapToItem(list, 0, 0).x < list.width / 2)
        }

        // Keys alone: a choice made with Space, and the same options given
        // again (their owner reloaded), keep the rows and the focus in the
        // row, so the next key still reaches it.
        function test_rowsOutliveAChoice() {
            const list = createTemporaryObject(optionList, scene, {
                options: scene.options(6), multi: true, selected: []
            })
            const row = rowLabels(list)[2]
            row.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(scene.reported, [2])
            list.selected = scene.reported
            tryCompare(row, "ticked", true)
            list.options = scene.options(6)
            verify(row.activeFocus)
            compare(rowLabels(list)[2], row)
            keyClick(Qt.Key_Space)
            compare(scene.reported, [])
        }

        function test_loadingShowsASpinner() {
            const list = createTemporaryObject(optionList, scene, { options: scene.options(2), loading: true })
            const view = findChild(list, "optionRows")
            verify(view.footerItem.visible)
            compare(view.footerItem.height, 34 + 32)
        }
    }
}
