import QtQuick
import Velmora.Ui

// One row of the poster grid: `columns` cells of row `row`, in reading
// order. The row is recycled: when it moves to another row its cells take
// that row's posts, and drop their old pictures at once.
Item {
    id: rowItem

    property int row: -1
    property PostGridModel gridModel: null

    readonly property int columns: gridModel ? gridModel.columns : 0

    function forget() {
        for (let i = 0; i < cellRow.children.length; ++i) {
            const cell = cellRow.children[i] as PosterCell
            if (cell)
                cell.forget()
        }
    }

    height: gridModel ? gridModel.cellHeight : 0
    visible: gridModel !== null && row >= 0 && row < gridModel.rowCount
    onRowChanged: forget()

    // As wide as the grid, so that a short last row starts at the start
    // edge like the rows above it.
    Row {
        id: cellRow
        width: rowItem.width
        spacing: GridRules.columnGap

        Repeater {
            model: rowItem.columns

            onItemAdded: (index, item) => {
                const cell = item as PosterCell
                cell.width = Qt.binding(() => rowItem.gridModel ? rowItem.gridModel.tileWidth : 0)
                cell.height = Qt.binding(() => rowItem.height)
                cell.cellIndex = Qt.binding(() => rowItem.row * rowItem.columns + index)
                cell.post = Qt.binding(() => {
                    const model = rowItem.gridModel
                    if (!model)
                        return cell.none
                    model.revision
                    return model.cell(cell.cellIndex)
                })
                cell.removable = Qt.binding(() => rowItem.gridModel ? rowItem.gridModel.removable : false)
                cell.requestRemove = function (postId) {
                    if (rowItem.gridModel)
                        rowItem.gridModel.requestRemove(postId)
                }
            }

            PosterCell {}
        }
    }
}
