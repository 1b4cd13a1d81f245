import QtQuick
import Velmora.Ui

// The account chip of the title bar: gold for a VIP user.
HoverBox {
    id: chip

    property string label: ""
    property bool vip: false
    // A completed click.
    signal tap()
    readonly property color gold: colors.goldText

    height: 32
    horizontalPadding: 12
    radius: 6
    borderWidth: 1
    borderColor: vip ? Qt.rgba(gold.r, gold.g, gold.b, 0.5) : colors.borderStrong
    fg: vip ? gold : colors.text
    activeFg: fg
    action: function () { chip.tap() }

    Row {
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: chip.vip ? Icons.Crown : Icons.User
            size: chip.vip ? 15 : 16
            color: chip.foreground
        }
        Text {
            objectName: "accountLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 140)
            text: Rtl.text(chip.label)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            font.bold: true
            color: chip.foreground
        }
    }
}
