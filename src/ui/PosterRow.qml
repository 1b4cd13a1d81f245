pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui

// One row of a poster grid, a delegate of PostGridView's list view: the
// cards of the row's posts (`cells`, the "cells" role of PostGridModel.rows,
// each a map of the post roles) in reading order from the start edge, the
// grid's columns wide apart. The list view reuses the row for another row
// as the page scrolls: its cells take that row's posts and drop their old
// pictures at once, so no poster of the row before shows.
Item {
    id: rowItem

    required property int index
    required property var cells
    property PostGridModel gridModel: null
    // From the row's sides to its cells.
    property real inset: 0

    readonly property int columns: gridModel ? gridModel.columns : 0

    function forget() {
        for (let i = 0; i < cellRow.children.length; ++i) {
            const cell = cellRow.children[i] as PosterCell
            if (cell)
                cell.forget()
        }
    }

    height: gridModel ? gridModel.cellHeight : 0
    ListView.onReused: forget()

    // As wide as the grid, so that a short last row starts at the start
    // edge like the rows above it.
    Row {
        id: cellRow
        x: rowItem.inset
        width: Math.max(0, rowItem.width - 2 * rowItem.inset)
        spacing: GridRules.columnGap

        Repeater {
            model: rowItem.columns

            PosterCell {
                required property int index
                width: rowItem.gridModel ? rowItem.gridModel.tileWidth : 0
                height: rowItem.height
                post: index < rowItem.cells.length ? rowItem.cells[index] : null
                removable: rowItem.gridModel ? rowItem.gridModel.removable : false
                requestRemove: function (postId) {
                    if (rowItem.gridModel)
                        rowItem.gridModel.requestRemove(postId)
                }
            }
        }
    }
}
