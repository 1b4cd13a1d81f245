import QtQuick

// Its child at full opacity while shown and invisible otherwise, over 200 ms;
// while hidden the child takes no pointer events.
Item {
    id: fade

    property bool shown: true
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
        opacity: fade.shown ? 1 : 0
        enabled: fade.shown
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
