import QtQuick
import Velmora.Ui

// A clickable card whose content depends on whether the pointer is over it:
// the content binds to `hovered`; a click calls `action`.
Item {
    id: card

    default property Item content
    property var action: null

    function press() {
        const run = card.action
        if (typeof run === "function")
            run()
    }

    // Tab reaches a card that acts; Enter or Space opens it.
    activeFocusOnTab: typeof action === "function"
    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            card.press()
            event.accepted = true
        }
    }
    readonly property bool hovered: area.containsMouse

    implicitWidth: content ? content.implicitWidth : 0
    implicitHeight: content ? content.implicitHeight : 0

    onContentChanged: {
        if (!content)
            return
        content.parent = card
        content.anchors.fill = card
    }

    MouseArea {
        id: area
        anchors.fill: parent
        z: 1
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: card.press()
    }

    FocusRing {
        z: 2
    }
}
