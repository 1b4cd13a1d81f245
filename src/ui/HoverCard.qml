import QtQuick
import Velmora.Ui

// A tappable area that tells its content whether the pointer is over it
// (`hovered`), with the click cursor (also without an action) and an
// optional tooltip after the pointer rests 900 ms.
Item {
    id: card

    // Called on a click; null for none.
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
    property string tooltip: ""
    readonly property bool hovered: hover.hovered
    default property alias content: holder.data

    MouseArea {
        objectName: "hoverCardArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: card.press()
    }

    HoverHandler {
        id: hover
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    HoverToolTip {
        text: card.tooltip
        wanted: hover.hovered
        delay: 900
    }

    FocusRing {
        z: 2
    }
}
