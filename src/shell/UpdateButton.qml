import QtQuick
import Velmora.Ui
import Velmora.Shell

// The orange pill offering the optional update.
HoverBox {
    id: pill

    property string version: ""
    property string hint: ""

    height: 28
    horizontalPadding: 10
    radius: 20
    borderWidth: 1
    borderColor: "transparent"
    fg: colors.orangeText
    // Orange on the hovered orange tint is too faint over the light chrome.
    activeFg: Theme.dark ? colors.orangeText : colors.text
    activeBg: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.26)
    tooltip: hint
    action: function () { ShellContext.showUpdate(pill) }

    Row {
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.Update
            size: 14
            color: pill.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text("نسخه " + pill.version)
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.bold: true
            color: pill.foreground
        }
    }
}
