import QtQuick
import Velmora.Ui

// A square icon button, with an optional count badge at the icon's top end
// corner (it may overflow the box). Over the video (overVideo) it is a white
// glyph on a 40 x 38 surface whatever the theme; otherwise a muted glyph on
// a 36 x 34 surface of the theme, which its icon alone sizes in a layout.
HoverBox {
    id: button

    property int icon: 0
    // The icon is a glyph of the filled set (FilledIcons).
    property bool filledIcon: false
    property bool overVideo: false
    property real size: overVideo ? 20 : 18
    property string badge: ""

    colors: overVideo ? Theme.darkColors : Theme.colors
    implicitWidth: overVideo ? 40 : size
    implicitHeight: overVideo ? 38 : size
    width: overVideo ? 40 : 36
    height: overVideo ? 38 : 34
    radius: 6
    fg: overVideo ? "white" : colors.textMuted
    activeFg: overVideo ? "white" : colors.text
    activeBg: overVideo ? Qt.rgba(1, 1, 1, 0.16) : colors.hover

    Item {
        implicitWidth: button.size
        implicitHeight: button.size

        Icon {
            anchors.fill: parent
            colors: button.colors
            glyph: button.icon
            filled: button.filledIcon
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
