import QtQuick

// A section title of a player menu.
Text {
    textFormat: Text.PlainText
    font.pixelSize: 11
    color: Qt.rgba(1, 1, 1, 0.55)
    horizontalAlignment: Text.AlignLeft
    topPadding: 8
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8
}
