import QtQuick
import Velmora.Ui

// The boot screen's card: at most 420 px wide, its children in a column.
Rectangle {
    id: panel

    default property alias children: column.data

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 44
    height: implicitHeight
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.border
    radius: 14

    Column {
        id: column
        x: 26
        y: 22
        width: panel.width - 52
        spacing: 14
    }
}
