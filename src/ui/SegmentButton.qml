import QtQuick
import Velmora.Ui

// One segment of a Segmented: orange with dark bold text when selected,
// muted text otherwise (the text colour while hovered).
HoverBox {
    id: segment

    property string label: ""

    height: 28
    radius: 5
    horizontalPadding: 14
    activeBg: selected ? Theme.orange : "transparent"
    fg: selected ? Theme.onOrange : Theme.colors.textMuted
    activeFg: selected ? Theme.onOrange : Theme.colors.text

    Text {
        text: Rtl.text(segment.label)
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.bold: segment.selected
        horizontalAlignment: Text.AlignHCenter
        color: segment.foreground
    }
}
