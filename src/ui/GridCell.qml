import QtQuick

// One cell of a GridListView's row, made from the grid's cell component:
// the component's item reads what it shows from here, its parent (`cell`:
// the cell's map of the model's roles, or its value; `cellIndex`: its place
// in the grid). A row the list view reuses keeps its cells and hands them
// the new row's entries; past the last entry of a short row a cell hides.
Loader {
    property var cell: undefined
    property int cellIndex: -1

    visible: cell !== undefined
}
