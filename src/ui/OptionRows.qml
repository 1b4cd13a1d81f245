import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// The rows of an OptionList: the "all" row when the state shows it, one row
// per shown option, and a spinner row at the end while more options load.
// Rows and the spinner read the list's state through the view they are in.
ListView {
    id: view

    property OptionListState choices: null
    property bool multi: false
    property bool loading: false
    property string allLabel: ""

    // A row was tapped: the new choice (an integer, or a list of integers).
    signal chosen(var choice)

    clip: true
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: AppScrollBar {}
    model: {
        if (!view.choices)
            return []
        const items = view.choices.shown.map(o => ({ label: o.label, value: Number(o.value) }))
        return view.choices.showsAllRow ? [{ label: view.allLabel, value: 0 }].concat(items) : items
    }
    delegate: OptionRow {
        id: row
        required property var modelData
        readonly property OptionRows rows: ListView.view as OptionRows
        width: rows.width
        label: modelData.label
        multi: rows.multi
        ticked: { rows.choices.selected; return rows.choices.isTicked(modelData.value) }
        action: function () { row.rows.chosen(row.rows.choices.choose(row.modelData.value)) }
    }
    footer: Item {
        id: more
        readonly property OptionRows rows: ListView.view as OptionRows
        width: more.rows.width
        height: more.rows.loading ? 34 + 32 : 0
        visible: more.rows.loading
        Spinner {
            anchors.centerIn: parent
            size: 34
        }
    }
}
