import QtQuick

// A clickable card whose content depends on whether the pointer is over it:
// the content binds to `hovered`; a click calls `action`. Mouse only.
Item {
    id: card

    default property Item content
    property var action: null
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
        onClicked: {
            const run = card.action
            if (typeof run === "function")
                run()
        }
    }
}
