import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// The scrolling body under a page's fixed header: 32 px at the sides, 48 at
// the bottom and none at the top. It asks for more (loadMore) whenever less
// than 600 px of content remain below the visible part: after a scroll, and
// also when the content or the view changes size without one.
Flickable {
    id: scroll

    default property alias content: column.data

    // scrolled: a scroll brought the end near (not only a change of size).
    signal loadMore(bool scrolled)

    property bool scrolledSinceCheck: false

    function checkNow() {
        const scrolled = scroll.scrolledSinceCheck
        scroll.scrolledSinceCheck = false
        if (scroll.contentHeight - scroll.contentY - scroll.height < 600)
            scroll.loadMore(scrolled)
    }

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    T.ScrollBar.vertical: AppScrollBar {}
    // The page's scroll view: the shell's scroll keys move it, and a notch
    // of the wheel moves it by a fixed step.
    readonly property bool pageScroll: true

    WheelStep {
        target: scroll
    }
    // What Tab reaches in the page comes into view.
    FocusReveal {
        target: scroll
    }

    onContentYChanged: {
        scroll.scrolledSinceCheck = true
        nearEndCheck.restart()
    }
    onContentHeightChanged: nearEndCheck.restart()
    onHeightChanged: nearEndCheck.restart()
    Component.onCompleted: nearEndCheck.restart()

    // Checks once per turn of the event loop, however many changes came.
    Timer {
        id: nearEndCheck
        interval: 0
        onTriggered: scroll.checkNow()
    }

    StretchColumn {
        id: column
        x: 32
        width: Math.max(0, scroll.width - 64)
    }
}
