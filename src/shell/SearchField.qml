pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Shell

// The search box of the title bar. Enter searches the typed text alone; the
// box shows the text of the current search page while it is not focused;
// the filter button opens the advanced search on the current query and shows
// how many filters it has; while the box is focused and empty, the recent
// searches drop down below it. Ctrl+K gives it the focus (`focusNode`).
Rectangle {
    id: field

    readonly property Item focusNode: input
    readonly property SearchFieldState search: SearchFieldState {
        onReleaseFocus: input.focus = false
    }
    property bool alive: true

    function openAdvanced() {
        const start = field.search.advancedStart()
        FeatureDialogs.showAdvancedSearch(field, start).then(function (query) {
            if (query !== undefined && field.alive)
                field.search.searchParams(query)
        })
    }

    Component.onDestruction: alive = false

    implicitHeight: 34
    implicitWidth: 400
    color: Theme.colors.surface
    radius: 6
    border.width: 1
    border.color: input.activeFocus ? Theme.colors.orangeText : Theme.colors.border
    Behavior on border.color { ColorAnimation { duration: 120 } }

    Binding {
        target: field.search
        property: "focused"
        value: input.activeFocus
    }

    TapRegion {
        target: field
        extra: panel.visible ? panel.contentItem : null
        active: input.activeFocus
        onTappedOutside: input.focus = false
    }

    RowLayout {
        anchors.fill: parent
        // The start edge (the right once mirrored) and the end edge.
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        spacing: 0

        Icon {
            glyph: Icons.Search
            size: 16
            color: input.activeFocus ? Theme.colors.text : Theme.colors.textDim
            Behavior on color { ColorAnimation { duration: 120 } }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 8

            Text {
                objectName: "searchHint"
                visible: input.text.length === 0
                anchors.fill: parent
                text: Rtl.text("جستجوی فیلم، سریال، بازیگر…")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.colors.textDim
                verticalAlignment: Text.AlignVCenter
                // The hint reads right to left whatever the field's direction.
                LayoutMirroring.enabled: false
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
            }

            TextInput {
                id: input
                objectName: "searchInput"
                anchors.fill: parent
                text: field.search.text
                verticalAlignment: TextInput.AlignVCenter
                LayoutMirroring.enabled: false
                horizontalAlignment: TextInput.AlignRight
                font.pixelSize: 13
                color: Theme.colors.text
                selectionColor: Theme.selection
                selectedTextColor: Theme.colors.text
                selectByMouse: true
                clip: true
                activeFocusOnTab: false
                onTextEdited: field.search.text = text
                onAccepted: field.search.submit()
                Keys.onEscapePressed: input.focus = false
                cursorDelegate: Rectangle {
                    width: 1.5
                    height: 16
                    color: Theme.orange
                    visible: input.activeFocus && input.cursorVisible
                }
            }
        }

        Rectangle {
            objectName: "shortcutChip"
            Layout.leftMargin: 8
            implicitWidth: chipText.implicitWidth + 12
            implicitHeight: chipText.implicitHeight + 2
            color: "transparent"
            radius: 4
            border.width: 1
            border.color: Theme.colors.borderStrong
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            Text {
                id: chipText
                anchors.centerIn: parent
                text: Rtl.text("Ctrl K")
                textFormat: Text.PlainText
                font.family: Theme.badgeFamily
                font.pixelSize: 11
                color: Theme.colors.textDim
            }
        }

        HoverBox {
            id: advanced
            objectName: "advancedSearchButton"
            readonly property int count: field.search.filterCount
            Layout.leftMargin: 6
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            radius: 6
            tooltip: "جستجوی پیشرفته"
            fg: count > 0 ? colors.orangeText : Theme.colors.textDim
            activeFg: count > 0 ? colors.orangeText : Theme.colors.text
            action: function () { field.openAdvanced() }

            fillContent: true

            Item {
                Icon {
                    anchors.centerIn: parent
                    glyph: Icons.SlidersHorizontal
                    size: 15
                    color: advanced.foreground
                }

                Rectangle {
                    objectName: "filterCount"
                    visible: advanced.count > 0
                    // Over the top start corner, 8 px outside it.
                    anchors.top: parent.top
                    anchors.topMargin: -8
                    anchors.left: parent.left
                    anchors.leftMargin: -8
                    height: 14
                    width: Math.max(14, countText.implicitWidth + 6)
                    radius: 7
                    color: Theme.orange

                    Text {
                        id: countText
                        anchors.centerIn: parent
                        text: String(advanced.count)
                        textFormat: Text.PlainText
                        font.pixelSize: 9
                        font.bold: true
                        lineHeightMode: Text.FixedHeight
                        lineHeight: font.pixelSize * 1
                        color: Theme.onOrange
                    }
                }
            }
        }
    }

    // The recent searches, below the box while it is focused and empty.
    T.Popup {
        id: panel
        objectName: "searchHistoryPanel"
        readonly property bool wanted: field.search.panelWanted && field.visible
        // Made the first time it is wanted and kept: its shadow builds its
        // shaders when it is made, which the shell's first frame does not
        // wait for.
        property bool made: false
        parent: field
        y: 40
        // The start edges meet: the right ones, right to left.
        x: field.width - width
        padding: 0
        implicitHeight: contentHeight
        modal: false
        focus: false
        closePolicy: T.Popup.NoAutoClose
        visible: wanted
        onWantedChanged: {
            if (!wanted)
                return
            width = field.width > 0 ? field.width : 400
            made = true
        }
        background: null

        contentItem: Loader {
            active: panel.made
            Component.onCompleted: setSource(Qt.resolvedUrl("SearchHistoryPanel.qml"), { search: field.search })
        }
    }
}
