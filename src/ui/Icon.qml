import QtQuick
import Velmora.Ui

// One glyph of the outline icon font (or of the filled set), in a square.
Text {
    property int glyph: 0
    property bool filled: false
    property real size: 18

    width: size
    height: size
    text: glyph ? String.fromCodePoint(glyph) : ""
    textFormat: Text.PlainText
    font.family: filled ? Theme.filledIconFamily : Theme.iconFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: Theme.colors.text
}
