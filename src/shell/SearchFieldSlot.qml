import QtQuick
import Velmora.Ui

// Holds the search field's place in the title bar until the field exists;
// Ctrl+K gives it the keyboard focus (`focusNode`).
Rectangle {
    id: slot

    readonly property Item focusNode: slot

    implicitHeight: 34
    radius: 8
    color: Theme.colors.surface
    border.width: 1
    border.color: activeFocus ? Theme.orange : Theme.colors.border
    activeFocusOnTab: false

    Icon {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: Icons.Search
        size: 16
        color: Theme.colors.textDim
    }

    Keys.onEscapePressed: slot.focus = false
}
