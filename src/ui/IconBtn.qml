import QtQuick
import Velmora.Ui

// A square icon button, with an optional count badge at the icon's top end
// corner (it may overflow the box).
HoverBox {
    id: button

    property int icon: 0
    property real size: 18
    property string badge: ""

    width: 36
    height: 34
    radius: 6

    Item {
        implicitWidth: button.size
        implicitHeight: button.size

        Icon {
            anchors.fill: parent
            colors: button.colors
            glyph: button.icon
            size: button.size
            color: button.foreground
        }

        CountBadge {
            objectName: "iconBadge"
            visible: button.badge !== ""
            text: button.badge
            large: false
            anchors.top: parent.top
            anchors.topMargin: -6
            // The end edge: the left side once the layout is mirrored.
            anchors.right: parent.right
            anchors.rightMargin: -8
        }
    }
}
