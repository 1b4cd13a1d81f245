import QtQuick
import Velmora.Ui

// A pill of height 30: the icon at 13 px and the label at 12 px, orange with
// dark text when selected. Without an action its content is dimmed and inert
// (the fill under it stays).
Item {
    id: chip

    property string label: ""
    property int icon: 0
    // The icon is a glyph of the filled set (FilledIcons).
    property bool filledIcon: false
    property var action: null
    property bool selected: false
    // Lay the content out left to right (Latin labels).
    property bool ltr: false

    implicitHeight: 30
    implicitWidth: box.implicitWidth

    Rectangle {
        objectName: "chipFill"
        anchors.fill: parent
        radius: 20
        color: chip.selected ? Theme.orange : Theme.colors.hover
    }

    HoverBox {
        id: box
        anchors.fill: parent
        action: chip.action
        radius: 20
        horizontalPadding: 12
        borderWidth: 1
        borderColor: chip.selected ? Theme.orange : Theme.colors.border
        activeBg: chip.selected ? Theme.orange : Theme.colors.pressed
        fg: chip.selected ? Theme.onOrange : Theme.colors.text
        activeFg: fg

        Row {
            spacing: 6
            // A chip of Latin text (a quality, a size) reads left to right.
            readonly property bool keepsLeftToRight: chip.ltr
            LayoutMirroring.enabled: chip.ltr ? false : undefined
            LayoutMirroring.childrenInherit: true

            Icon {
                visible: chip.icon !== 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: chip.icon
                filled: chip.filledIcon
                size: 13
                color: box.foreground
            }
            Text {
                objectName: "chipLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.ltr ? chip.label : Rtl.text(chip.label)
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: chip.selected
                color: box.foreground
            }
        }
    }
}
