import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Shell

// The window's content after boot: the title bar across the top, the rail
// along the start edge and the page area with the router's pages.
AppShortcuts {
    id: shell

    searchNode: titleBar.searchNode
    tabArea: pageArea

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.chrome

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            TitleBar {
                id: titleBar
                objectName: "titleBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                NavRail {
                    id: rail
                    objectName: "navRail"
                    Layout.fillHeight: true
                    Layout.preferredWidth: rail.railWidth
                }

                // Rounded at the top-start corner only: the rounded frame
                // runs past the bottom and end edges and is cut off there.
                // Pages draw square; above them, the chrome fills what lies
                // outside the corner's arc and the border is drawn again, so
                // nothing of a page shows past the corner.
                Item {
                    id: pageArea
                    objectName: "pageArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true

                    readonly property real cornerRadius: 8

                    Rectangle {
                        anchors.left: parent.left
                        anchors.top: parent.top
                        width: parent.width + 16
                        height: parent.height + 16
                        radius: pageArea.cornerRadius
                        color: Theme.colors.background
                    }

                    PageStack {
                        anchors.fill: parent
                        anchors.leftMargin: 1
                        anchors.topMargin: 1
                    }

                    // A ring in the chrome colour whose inner edge is the
                    // corner's arc (a border's inner radius is its radius less
                    // its width); only its part inside the area shows.
                    Rectangle {
                        objectName: "pageCornerMask"
                        readonly property real ring: pageArea.cornerRadius
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.leftMargin: -ring
                        anchors.topMargin: -ring
                        width: parent.width + 16 + 2 * ring
                        height: parent.height + 16 + 2 * ring
                        radius: pageArea.cornerRadius + ring
                        color: "transparent"
                        border.width: ring
                        border.color: Theme.colors.chrome
                    }

                    Rectangle {
                        objectName: "pageFrame"
                        anchors.left: parent.left
                        anchors.top: parent.top
                        width: parent.width + 16
                        height: parent.height + 16
                        radius: pageArea.cornerRadius
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.colors.border
                    }
                }
            }
        }
    }
}
