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
    // Clear orange while not selected: the fade to the selected fill then
    // stays orange throughout.
    activeBg: selected ? Theme.orange : Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0)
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
