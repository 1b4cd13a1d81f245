import QtQuick
import Velmora.Ui

// A text link: 12 px orange, underlined while the pointer is over it. Tab
// reaches a link that acts, Enter or Space follows it.
Text {
    id: link

    // Called on a click.
    property var action: null
    readonly property bool hovered: area.containsMouse

    function press() {
        const act = link.action
        if (typeof act === "function")
            act()
    }

    textFormat: Text.PlainText
    font.pixelSize: 12
    font.underline: hovered
    color: Theme.colors.orangeText
    activeFocusOnTab: typeof action === "function"
    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            link.press()
            event.accepted = true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: link.press()
    }

    FocusRing {
        controlRadius: 2
    }
}
