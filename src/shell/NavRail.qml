pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Core
import Velmora.Ui
import Velmora.State
import Velmora.Shell

// The side navigation along the start edge: 216 px open, 64 px closed.
Item {
    id: rail

    // Queued plus downloading items, which the download manager counts.
    readonly property int activeDownloads: MediaActions.activeDownloads
    readonly property bool expanded: Prefs.railOpen
    readonly property var entries: ShellRules.railEntries(ShellContext.freeMode)
    property real railWidth: expanded ? 216 : 64

    Behavior on railWidth { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    implicitWidth: railWidth
    width: railWidth
    clip: false

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: 8
            y: 8
            width: scroller.width - 16
            height: Math.max(scroller.height - 16, implicitHeight)
            spacing: 0

            Repeater {
                model: rail.entries.filter(e => e.group === 0)
                delegate: RailItem {
                    required property var modelData
                    objectName: "rail:" + modelData.to
                    Layout.fillWidth: true
                    Layout.bottomMargin: 2
                    entry: modelData
                    expanded: rail.expanded
                }
            }
            Rectangle {
                objectName: "railDivider"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                implicitHeight: 1
                color: Theme.colors.border
            }
            Repeater {
                model: rail.entries.filter(e => e.group === 1)
                delegate: RailItem {
                    required property var modelData
                    objectName: "rail:" + modelData.to
                    Layout.fillWidth: true
                    Layout.bottomMargin: 2
                    entry: modelData
                    expanded: rail.expanded
                    badge: modelData.downloads ? rail.activeDownloads : 0
                }
            }
            Item { Layout.fillHeight: true }
            Repeater {
                model: rail.entries.filter(e => e.group === 2)
                delegate: RailItem {
                    required property var modelData
                    objectName: "rail:" + modelData.to
                    Layout.fillWidth: true
                    Layout.bottomMargin: 2
                    entry: modelData
                    expanded: rail.expanded
                }
            }
        }
    }
}
