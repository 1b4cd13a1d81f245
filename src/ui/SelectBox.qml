import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// A drop-down select: the button shows the chosen option's label (or
// `label` when none is chosen) and is orange once a value is set; a click
// opens a menu below it whose first entry (value 0) stands for none.
// Choosing an entry reports its value; closing the menu otherwise reports
// nothing.
Item {
    id: select

    property string label: ""
    // The chosen value; 0 for none.
    property int value: 0
    // OptionItems, or objects with "label" and integer "value" (not 0).
    property var options: []

    signal selected(int value)

    readonly property bool isSet: value !== 0
    readonly property string shownText: Furniture.selectBoxText(label, value, options)
    // The menu's entries: none first, then the options.
    readonly property var entries: {
        const all = [{ label: select.label, value: 0 }]
        const given = select.options || []
        for (let i = 0; i < given.length; ++i)
            all.push({ label: given[i].label, value: Number(given[i].value) })
        return all
    }
    readonly property alias menu: popup

    implicitHeight: 36
    implicitWidth: box.implicitWidth

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.colors.surface
    }

    HoverBox {
        id: box
        anchors.fill: parent
        objectName: "selectButton"
        action: function () {
            popup.returnFocus = box.activeFocus
            popup.open()
        }
        tooltip: select.label
        radius: 8
        horizontalPadding: 12
        borderWidth: 1
        borderColor: select.isSet ? colors.orangeText : Theme.colors.border
        activeBg: Theme.colors.hover
        fg: select.isSet ? colors.orangeText : Theme.colors.textMuted
        activeFg: fg

        Row {
            spacing: 6
            Text {
                objectName: "selectText"
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text(select.shownText)
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: box.foreground
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.ChevronDown
                size: 14
                color: select.isSet ? Theme.colors.orangeText : Theme.colors.textDim
            }
        }
    }

    FontMetrics {
        id: metrics
        font.pixelSize: 12
    }

    T.Popup {
        id: popup
        objectName: "selectMenu"
        y: select.height + 4
        width: {
            let widest = 0
            for (const entry of select.entries)
                widest = Math.max(widest, metrics.advanceWidth(entry.label))
            return Math.max(160, Math.ceil(widest) + 24 + 2 * padding + 8)
        }
        height: Math.min(420, list.height + 2 * padding)
        padding: 4
        modal: false
        // The menu takes the keyboard (Tab through its entries, Enter picks
        // one, Escape closes it), and gives it back to the button when it
        // was opened from the keyboard.
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        property bool returnFocus: false
        onClosed: if (returnFocus) box.forceActiveFocus()

        background: Rectangle {
            color: Theme.colors.raised
            radius: 8
            border.width: 1
            border.color: Theme.colors.borderStrong
        }

        Flickable {
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: list.height
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            T.ScrollBar.vertical: AppScrollBar {}

            Column {
                id: list
                objectName: "selectEntries"
                width: parent.width

                Repeater {
                    model: select.entries

                    onItemAdded: (index, item) => {
                        const entry = item
                        const value = select.entries[index].value
                        entry.label = select.entries[index].label
                        entry.width = Qt.binding(() => list.width)
                        entry.current = Qt.binding(() => index > 0 && value === select.value)
                        entry.action = function () {
                            popup.close()
                            select.selected(value)
                        }
                    }

                    MenuEntry {
                        objectName: "selectEntry"
                    }
                }
            }
        }
    }
}
