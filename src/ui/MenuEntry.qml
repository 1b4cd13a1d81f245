import QtQuick
import Velmora.Ui

// One entry of a pop-up menu: 36 px high, 12 px text, orange when it is the
// menu's current value.
HoverBox {
    id: entry

    property string label: ""
    property bool current: false

    height: 36
    radius: 6
    horizontalPadding: 12
    fillContent: true
    fg: current ? colors.orangeText : Theme.colors.text
    activeFg: fg

    Text {
        text: Rtl.text(entry.label)
        textFormat: Text.PlainText
        font.pixelSize: 12
        verticalAlignment: Text.AlignVCenter
        color: entry.foreground
    }
}
