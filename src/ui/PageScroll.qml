import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// The page's primary scroll view: its children one below the other, each as
// wide as the page's column, with a scroll bar and 32 px at the sides, 24
// above and 48 below. A notch of the mouse wheel moves it by a fixed step
// (touchpads scroll it smoothly), and the shell's keys (arrows, Page Up and
// Down, Home, End) scroll the one on top (KeyRules.pageScrollIn); what
// takes the keyboard focus inside it scrolls into view.
Flickable {
    id: scroll

    default property alias content: column.data
    // Marks the page's scroll view for the shell's scroll keys.
    readonly property bool pageScroll: true

    contentWidth: width
    contentHeight: column.implicitHeight + 24 + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    T.ScrollBar.vertical: AppScrollBar {}

    WheelStep {
        target: scroll
    }
    // What Tab reaches in the page (a shelf's poster included) comes into view.
    FocusReveal {
        target: scroll
    }

    StretchColumn {
        id: column
        x: 32
        y: 24
        width: Math.max(0, scroll.width - 64)
    }
}
