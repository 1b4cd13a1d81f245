import QtQuick

// A dark, nearly opaque panel with a faint white border, at most 420 px wide.
Rectangle {
    id: box

    default property alias content: holder.data
    property real padding: 20

    implicitWidth: Math.min(420, holder.childrenRect.width + 2 * padding)
    implicitHeight: holder.childrenRect.height + 2 * padding
    width: implicitWidth
    height: implicitHeight
    radius: 14
    color: Qt.rgba(0.08, 0.08, 0.09, 0.94)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)

    Item {
        id: holder
        x: box.padding
        y: box.padding
        width: box.width - 2 * box.padding
        height: box.height - 2 * box.padding
    }
}
