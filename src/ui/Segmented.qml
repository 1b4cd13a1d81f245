pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui

// The segmented selector: one segment per choice in a framed row, the
// selected one filled orange. A click on any segment, the selected one
// included, reports its value. With `expand` the row takes the width it is
// given and the segments share it equally.
Rectangle {
    id: segmented

    // The colour set the control paints with.
    property appColors colors: Theme.colors
    // OptionItems, or objects with "label" and "value".
    property var items: []
    property var value
    property bool expand: false

    // The clicked segment's value.
    signal changed(var value)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: 28 + 6
    color: colors.surface
    radius: 8
    border.width: 1
    border.color: colors.border

    Row {
        id: row
        x: 3
        y: 3

        Repeater {
            id: segments
            model: segmented.items

            HoverBox {
                id: segment
                required property var modelData
                readonly property bool current: modelData.value === segmented.value
                objectName: "segment"
                colors: segmented.colors
                width: segmented.expand ? (segmented.width - 6) / Math.max(1, segments.count) : implicitWidth
                height: 28
                horizontalPadding: 14
                radius: 5
                selected: current
                activeBg: current ? Theme.orange : "transparent"
                fg: segmented.colors.textMuted
                activeFg: current ? Theme.onOrange : segmented.colors.text
                action: function () { segmented.changed(segment.modelData.value) }

                Text {
                    text: segment.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: segment.current
                    color: segment.foreground
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
