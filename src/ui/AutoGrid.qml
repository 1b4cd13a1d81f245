import QtQuick
import Velmora.Ui

// Equal tiles in rows: as many columns of at least minTileWidth as fit
// (autoFillColumns), every child as wide as one column, flowing in reading
// order with `spacing` between tiles and rows.
Item {
    id: grid

    property real minTileWidth: 150
    property real spacing: 16
    default property alias content: tiles.data

    readonly property int columns: Furniture.autoFillColumns(width, minTileWidth, spacing)
    readonly property real tileWidth: Math.max(0, (width - spacing * (columns - 1)) / columns)

    implicitHeight: tiles.implicitHeight

    Grid {
        id: tiles
        width: grid.width
        columns: grid.columns
        spacing: grid.spacing

        function stretch() {
            for (let i = 0; i < children.length; ++i)
                children[i].width = Qt.binding(() => grid.tileWidth)
        }

        onChildrenChanged: stretch()
        Component.onCompleted: stretch()
    }
}
