import QtQuick
import QtQuick.Layouts
import Velmora.Ui

// A card of a list of the support pages: one row of cells, an optional
// footer under a thin line; a click runs the action.
HoverCard {
    id: card

    default property alias cells: row.data
    property Item footer: null

    implicitHeight: frame.implicitHeight

    onFooterChanged: if (footer) footer.parent = footerHolder

    // Its own parts (children here would go to the cells).
    data: [
    Rectangle {
        id: frame
        width: card.width
        implicitHeight: column.implicitHeight + 28
        height: implicitHeight
        radius: 10
        color: Theme.colors.surface
        border.width: 1
        border.color: card.hovered ? Theme.colors.borderStrong : Theme.colors.border

        Column {
            id: column
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 10

            RowLayout {
                id: row
                width: parent.width
                spacing: 12
            }
            Rectangle {
                visible: card.footer !== null
                width: parent.width
                height: 1
                color: Theme.colors.border
            }
            Item {
                id: footerHolder
                visible: card.footer !== null
                width: parent.width
                implicitHeight: card.footer ? card.footer.implicitHeight : 0
            }
        }
    }
    ]
}
