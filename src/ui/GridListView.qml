// Qt 6.4: not "pragma ComponentBehavior: Bound", since the list view makes
// its header and footer in a context of its own, where a bound component is
// not made at all (the page would show no head). The delegate takes what it
// shows as required properties; the header and the footer read this file's
// ids as an unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// A page that is a grid of cards: one list view, the page's own scroll
// view, whose header is the page's head (`head`, a component of the page),
// whose delegates are the rows of the grid (GridRows over `model`, a list
// model, or `values`, a list) and whose footer is `foot` and the page's
// end. Equal columns of at least minTileWidth, as many as fit
// (autoFillColumns), columnSpacing between them and rowSpacing between
// rows; each row as tall as its tallest card. A cell is made from `cell`,
// whose item reads its entry from its parent GridCell.
//
// Only the rows near the screen are made, and the list view reuses them as
// the page scrolls (a GridView reuses none of its cells in Qt 6.4, so the
// grid is a list of rows). Less than loadAhead px of content below the
// visible part reports nearEnd: after a scroll (scrolled), and also when
// the content or the view changes size without one (a first page that does
// not fill the window), once per turn of the event loop.
Item {
    id: grid

    property alias model: rowModel.model
    property alias values: rowModel.values
    property real minTileWidth: 150
    property real columnSpacing: 16
    property real rowSpacing: 16
    // Around the grid: the page's column is sideMargin in from each side.
    property real sideMargin: 32
    property real topMargin: 24
    property real bottomMargin: 48
    property real loadAhead: 700
    property Component head: null
    property Component foot: null
    property Component cell: null

    readonly property alias view: scroll
    readonly property alias rows: rowModel
    readonly property real columnWidth: Math.max(0, width - 2 * sideMargin)
    readonly property int columns: Furniture.autoFillColumns(columnWidth, minTileWidth, columnSpacing)
    readonly property real tileWidth: Math.max(0, (columnWidth - columnSpacing * (columns - 1)) / columns)

    signal nearEnd(bool scrolled)

    property bool scrolledSinceCheck: false

    function checkNow() {
        const scrolled = grid.scrolledSinceCheck
        grid.scrolledSinceCheck = false
        if (scroll.originY + scroll.contentHeight - scroll.contentY - scroll.height < grid.loadAhead)
            grid.nearEnd(scrolled)
    }

    GridRows {
        id: rowModel
        columns: grid.columns
    }

    // Checks once per turn of the event loop, however many changes came.
    Timer {
        id: nearEndCheck
        interval: 0
        onTriggered: grid.checkNow()
    }

    ListView {
        id: scroll
        objectName: "gridRows"
        anchors.fill: parent

        // The view keeps its rows when the page's direction changes (a list
        // view makes them all again then, at estimated places): its own
        // direction stays left to right, and its header, rows, footer and
        // scroll bar take the page's.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: false
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        cacheBuffer: 600
        reuseItems: true
        spacing: grid.rowSpacing
        T.ScrollBar.vertical: AppScrollBar {
            LayoutMirroring.enabled: grid.LayoutMirroring.enabled
        }
        model: rowModel

        onContentYChanged: {
            grid.scrolledSinceCheck = true
            nearEndCheck.restart()
        }
        onContentHeightChanged: nearEndCheck.restart()
        onOriginYChanged: nearEndCheck.restart()
        onHeightChanged: nearEndCheck.restart()
        Component.onCompleted: nearEndCheck.restart()

        // The page's scroll view: the shell's scroll keys move it, and a
        // notch of the wheel moves it by a fixed step.
        readonly property bool pageScroll: true
        WheelStep {
            target: scroll
        }
        // Tab goes row by row through the whole grid, and what it reaches
        // comes into view.
        ListTab {
            view: scroll
        }
        FocusReveal {
            target: scroll
        }

        header: Item {
            LayoutMirroring.enabled: grid.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll ? scroll.width : 0
            height: headLoader.height + grid.topMargin

            Loader {
                id: headLoader
                x: grid.sideMargin
                y: grid.topMargin
                width: grid.columnWidth
                sourceComponent: grid.head
            }
        }

        delegate: Item {
            id: row
            required property int index
            required property var cells
            required property int first
            LayoutMirroring.enabled: grid.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll ? scroll.width : 0
            height: cellRow.implicitHeight

            Row {
                id: cellRow
                x: grid.sideMargin
                width: grid.columnWidth
                spacing: grid.columnSpacing

                Repeater {
                    model: grid.columns

                    GridCell {
                        required property int index
                        width: grid.tileWidth
                        cell: index < row.cells.length ? row.cells[index] : undefined
                        cellIndex: row.first + index
                        sourceComponent: grid.cell
                    }
                }
            }
        }

        footer: Item {
            LayoutMirroring.enabled: grid.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll ? scroll.width : 0
            height: footLoader.height + grid.bottomMargin

            Loader {
                id: footLoader
                x: grid.sideMargin
                width: grid.columnWidth
                sourceComponent: grid.foot
            }
        }
    }
}
