pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The home page's search panel: a card that opens and closes with its
// header, holding the type and language dropdowns, the actor and director
// fields, five compact dropdowns and the search button. The search opens the
// results of the filters; nothing is written to the search history.
Item {
    id: panel

    // The panel's state, kept by the page (HomePageState.blockState), started.
    property HomeSearchState searchState: null
    readonly property HomeSearchState search: panel.searchState
    // Null while a row kept for reuse outlives the blocks it showed.
    readonly property bool expanded: panel.searchState !== null && panel.searchState.expanded

    implicitHeight: card.height + 28

    Component {
        id: optionDialog
        SearchOptionDialog {}
    }

    function pick(key) {
        Dialogs.showAppDialog(panel, optionDialog, { search: panel.searchState, key: key }, true)
    }
    function runSearch() {
        RouterContext.go(panel.searchState.location)
    }

    Rectangle {
        id: card
        objectName: "homeSearch"
        x: 32
        y: 28
        width: panel.width - 64
        height: column.height + 32
        radius: 14
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border

        Column {
            id: column
            x: 16
            y: 16
            width: card.width - 32
            spacing: 14

            HoverCard {
                objectName: "homeSearchHeader"
                width: column.width
                height: 32
                action: function () { panel.searchState.expanded = !panel.searchState.expanded }

                Row {
                    anchors.fill: parent
                    spacing: 10
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.Search
                        size: 20
                        color: Theme.colors.orangeText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 20 - 20 - 20
                        text: Rtl.text("جستجوی پیشرفته")
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.colors.text
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: panel.expanded ? Icons.ChevronUp : Icons.ChevronDown
                        size: 20
                        color: Theme.colors.textMuted
                    }
                }
            }

            Column {
                id: fields
                visible: panel.expanded
                width: column.width
                spacing: 10

                Row {
                    width: fields.width
                    spacing: 10
                    SearchDropdown {
                        width: (fields.width - 10) / 2
                        search: panel.searchState
                        key: "movieType"
                        pickAction: function (key) { panel.pick(key) }
                    }
                    SearchDropdown {
                        width: (fields.width - 10) / 2
                        search: panel.searchState
                        key: "subOrDub"
                        pickAction: function (key) { panel.pick(key) }
                    }
                }

                // Made anew when the card opens again, with the names the query holds.
                Loader {
                    id: names
                    width: fields.width
                    source: panel.expanded ? "NameFields.qml" : ""
                    onLoaded: {
                        const row = names.item as NameFields
                        row.width = Qt.binding(() => names.width)
                        row.search = panel.searchState
                        row.submitted.connect(panel.runSearch)
                    }
                }

                Flow {
                    id: compactGrid
                    objectName: "compactFields"
                    width: fields.width
                    spacing: 8

                    Repeater {
                        model: ["genre", "country", "imdbRate", "release", "sort"]
                        SearchDropdown {
                            required property string modelData
                            // Each takes the width of its column.
                            width: panel.searchState ? panel.searchState.compactCellWidth(compactGrid.width) : 0
                            compact: true
                            search: panel.searchState
                            key: modelData
                            pickAction: function (key) { panel.pick(key) }
                        }
                    }
                }

                Item {
                    width: fields.width
                    height: searchButton.height + 6
                    Btn {
                        id: searchButton
                        objectName: "homeSearchButton"
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        label: "جستجو"
                        icon: Icons.Search
                        action: function () { panel.runSearch() }
                    }
                }
            }
        }
    }
}
