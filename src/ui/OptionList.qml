import QtQuick
import QtQuick.Layouts
import Velmora.Ui

// A list of choices for a dialog: one choice or several, a first row that
// stands for value 0 (all, or no choice), a filter box when there are more
// than 12 options, a spinner while more are loading and, for several
// choices, a confirm button. It never closes its dialog itself.
ColumnLayout {
    id: list

    property bool multi: false
    property string allLabel: ""
    // OptionItems, or objects with "label" and integer "value" (not 0).
    property var options: []
    property bool loading: false
    // An integer for one choice, a list of integers for several.
    property var selected: multi ? [] : 0
    // The confirm button's action in multiple mode.
    property var confirm: null

    // The new choice: an integer, or a new list of integers.
    signal changed(var choice)

    spacing: 0

    OptionListState {
        id: choices
        multi: list.multi
        options: list.options
        selected: list.selected
        query: filterLoader.item ? (filterLoader.item as TextBox).text : ""
    }

    Loader {
        id: filterLoader
        Layout.fillWidth: true
        active: choices.showsFilter
        visible: active
        sourceComponent: TextBox {
            objectName: "optionFilter"
            hint: "فیلتر…"
            icon: Icons.Search
            autofocus: true
        }
    }
    Item {
        visible: filterLoader.active
        implicitHeight: 14
    }

    OptionRows {
        id: rows
        objectName: "optionRows"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: contentHeight
        Layout.maximumHeight: contentHeight
        implicitHeight: contentHeight
        choices: choices
        multi: list.multi
        loading: list.loading
        allLabel: list.allLabel
        onChosen: function (choice) { list.changed(choice) }
    }

    Item {
        visible: list.multi
        implicitHeight: 16
    }
    Btn {
        objectName: "optionConfirm"
        visible: list.multi
        Layout.alignment: Qt.AlignRight
        kind: BtnKind.Primary
        label: "تایید"
        action: list.confirm
    }
}
