import QtQuick
import Velmora.Ui

// A page of sections (a heading, filters, then a PostGridSliver) that asks
// for more (loadMore) whenever less than 700 px of content remain below the
// visible part: after a scroll, and also when the content or the window
// changes size without a scroll (a first page that does not fill the
// window). Pages connect it to the list's requestNext, which ignores calls
// while a page loads and after a failure (the grid's retry asks again).
PageScroll {
    id: view

    signal loadMore()

    // Asks for more when the end is near; sections call it when what they
    // show has settled.
    function checkNearEnd() {
        nearEndCheck.restart()
    }
    function checkNow() {
        if (GridRules.nearEnd(view.contentHeight, view.contentY, view.height))
            view.loadMore()
    }

    onContentYChanged: checkNearEnd()
    onContentHeightChanged: checkNearEnd()
    onHeightChanged: checkNearEnd()
    Component.onCompleted: checkNearEnd()

    // Checks once per turn of the event loop, however many changes came.
    Timer {
        id: nearEndCheck
        interval: 0
        onTriggered: view.checkNow()
    }
}
