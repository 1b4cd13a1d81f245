import QtQuick
import Velmora.Ui
import Velmora.Shell

// One entry of the rail: highlighted while the page on top lies at or below
// its location; a tap pushes the location.
HoverBox {
    id: item

    property var entry: ({})
    property bool expanded: true
    property int badge: 0
    readonly property var router: RouterContext.router
    readonly property bool isActive: router !== null && router.currentLocation !== undefined
                                     && router.isActive(entry.to)
    readonly property color red: Theme.brandRed

    height: 40
    radius: 6
    selected: isActive
    fillContent: true
    tooltip: expanded ? "" : entry.label
    action: function () { if (item.router) item.router.push(item.entry.to) }

    Item {
        Icon {
            id: glyph
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: item.entry.icon || 0
            size: 20
            color: item.isActive ? item.red : item.foreground
        }
        Text {
            id: label
            objectName: "railLabel"
            anchors.left: glyph.right
            anchors.leftMargin: 14
            anchors.right: bigBadge.visible ? bigBadge.left : parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text(item.entry.label || "")
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            clip: true
            font.pixelSize: 13
            font.weight: item.isActive ? Font.Bold : Font.Normal
            color: item.isActive ? item.colors.text : item.foreground
            opacity: item.expanded ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
        CountBadge {
            id: bigBadge
            objectName: "railBadgeLarge"
            visible: item.badge > 0 && item.expanded
            large: true
            text: String(item.badge)
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
        }
        CountBadge {
            objectName: "railBadgeSmall"
            visible: item.badge > 0 && !item.expanded
            large: false
            text: String(item.badge)
            anchors.top: parent.top
            anchors.topMargin: 4
            anchors.right: parent.right
            anchors.rightMargin: 4
        }
        Rectangle {
            objectName: "railActiveBar"
            visible: item.isActive
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 11
            anchors.bottomMargin: 11
            width: 3
            radius: 3
            color: item.red
        }
    }
}
