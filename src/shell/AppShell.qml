import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Shell

// The window's content after boot: the title bar across the top, the rail
// along the start edge and the page area with the router's pages.
AppShortcuts {
    id: shell

    searchNode: titleBar.searchNode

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

                // Square at the bottom and end edges: the rounded frame runs
                // past them and is cut off there.
                Item {
                    objectName: "pageArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true

                    Rectangle {
                        anchors.left: parent.left
                        anchors.top: parent.top
                        width: parent.width + 16
                        height: parent.height + 16
                        radius: 8
                        color: Theme.colors.background
                        border.width: 1
                        border.color: Theme.colors.border
                    }

                    PageStack {
                        anchors.fill: parent
                        anchors.leftMargin: 1
                        anchors.topMargin: 1
                    }
                }
            }
        }
    }
}
