import QtQuick
import Velmora.Ui

// A round icon button of the feed ("قبلی", "بعدی").
Rectangle {
    id: button

    property int icon: 0
    property string tooltip: ""
    property var action: null

    width: 44
    height: 44
    radius: 22
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.border

    HoverBox {
        id: box
        anchors.fill: parent
        radius: 22
        fg: Theme.colors.text
        tooltip: button.tooltip
        action: button.action

        Icon {
            glyph: button.icon
            size: 20
            color: box.foreground
        }
    }
}
