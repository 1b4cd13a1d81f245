import QtQuick
import Velmora.Ui

// A text link: 12 px orange, underlined while the pointer is over it.
Text {
    id: link

    // Called on a click.
    property var action: null
    readonly property bool hovered: area.containsMouse

    textFormat: Text.PlainText
    font.pixelSize: 12
    font.underline: hovered
    color: Theme.orange

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            const act = link.action
            if (typeof act === "function")
                act()
        }
    }
}
