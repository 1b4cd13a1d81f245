import QtQuick
import Velmora.Ui

// A tappable area that tells its content whether the pointer is over it
// (`hovered`), with the click cursor (also without an action) and an
// optional tooltip after the pointer rests 900 ms.
Item {
    id: card

    // Called on a click; null for none.
    property var action: null
    property string tooltip: ""
    readonly property bool hovered: hover.hovered
    default property alias content: holder.data

    MouseArea {
        objectName: "hoverCardArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            const act = card.action
            if (typeof act === "function")
                act()
        }
    }

    HoverHandler {
        id: hover
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    // Made only while the pointer is over the card.
    Loader {
        anchors.fill: parent
        active: card.tooltip !== "" && hover.hovered
        sourceComponent: AppToolTip {
            visible: true
            delay: 900
        }
        onLoaded: (item as AppToolTip).text = Qt.binding(() => card.tooltip)
    }
}
