import QtQuick
import Velmora.Ui

// The red count pill; it grows in width with its text.
Rectangle {
    id: badge

    property string text: ""
    property bool large: false

    height: large ? 18 : 16
    width: Math.max(large ? 20 : 16, label.implicitWidth + 8)
    implicitHeight: height
    implicitWidth: width
    radius: 9
    color: Theme.brandFill

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: "white"
        font.bold: true
        font.family: Theme.badgeFamily
        font.pixelSize: badge.large ? 11 : 10
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.0
    }
}
