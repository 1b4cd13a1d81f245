import QtQuick
import Velmora.Ui

// One glyph of the outline icon font (or of the filled set), in a square.
Text {
    // The colour set the control paints with; a view that must keep one set
    // whatever the theme passes Theme.darkColors.
    property appColors colors: Theme.colors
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
    color: colors.text
}
