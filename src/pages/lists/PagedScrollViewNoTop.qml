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

    signal loadMore()

    function checkNow() {
        if (scroll.contentHeight - scroll.contentY - scroll.height < 600)
            scroll.loadMore()
    }

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    T.ScrollBar.vertical: AppScrollBar {}

    onContentYChanged: nearEndCheck.restart()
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
