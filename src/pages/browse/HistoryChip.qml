import QtQuick
import Velmora.Ui

// One recent search as a pill: the main half (history glyph and the text)
// opens the search, the close half removes it; each half is filled while
// the pointer is over it.
Rectangle {
    id: chip

    property string text: ""

    signal tapped()
    signal removed()

    implicitWidth: main.width + 1 + remove.width
    implicitHeight: 34
    radius: height / 2
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.border
    clip: true

    Row {
        anchors.fill: parent

        Rectangle {
            id: main
            objectName: "historyChipMain"
            width: mainRow.implicitWidth + 28
            height: chip.height
            color: mainArea.containsMouse ? Theme.colors.pressed : "transparent"
            radius: chip.radius
            // Tab reaches each half; Enter or Space presses it.
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (KeyRules.isPressKey(event.key, event.modifiers)) {
                    chip.tapped()
                    event.accepted = true
                }
            }

            Row {
                id: mainRow
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Icons.History
                    size: 14
                    color: Theme.colors.textDim
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Rtl.text(chip.text)
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.colors.text
                }
            }
            MouseArea {
                id: mainArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.tapped()
            }
            FocusRing {
                anchors.margins: 2
                controlRadius: chip.radius - 5
            }
        }
        Rectangle {
            width: 1
            height: chip.height - 14
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.colors.border
        }
        Item {
            id: remove
            objectName: "historyChipRemove"
            width: 32
            height: chip.height
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (KeyRules.isPressKey(event.key, event.modifiers)) {
                    chip.removed()
                    event.accepted = true
                }
            }

            Icon {
                anchors.centerIn: parent
                glyph: Icons.Close
                size: 14
                color: removeArea.containsMouse ? Theme.colors.danger : Theme.colors.textDim
            }
            MouseArea {
                id: removeArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.removed()
            }
            FocusRing {
                anchors.margins: 2
                controlRadius: 6
            }
        }
    }
}
