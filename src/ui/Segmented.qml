import QtQuick
import Velmora.Ui

// A row of segments in a framed box, one per item; the segment whose value
// equals `value` is orange. A click on any segment (the selected one
// included) reports its value. With `expand` the box takes the width it is
// given and the segments share it equally.
Rectangle {
    id: segmented

    // OptionItems, or objects with "label" and "value".
    property var items: []
    property var value
    property bool expand: false

    signal changed(var value)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: 28 + 6
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.border
    radius: 8

    Row {
        id: row
        x: 3
        y: 3
        height: 28
        spacing: 0

        Repeater {
            id: segments
            model: segmented.items

            // Each segment's state and click are bound here, in the view's
            // own scope.
            onItemAdded: (index, item) => {
                const segment = item
                const entry = segmented.items[index]
                segment.label = entry.label
                segment.selected = Qt.binding(() => entry.value === segmented.value)
                segment.width = Qt.binding(() => segmented.expand && segments.count > 0
                                           ? (segmented.width - 6) / segments.count : segment.implicitWidth)
                segment.action = function () { segmented.changed(entry.value) }
            }

            SegmentButton {
                objectName: "segment"
            }
        }
    }
}
