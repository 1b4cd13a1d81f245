// Qt 6.4: not "pragma ComponentBehavior: Bound": the grid's list view makes
// the head and the foot given to it in a context of its own, where a bound
// component is not made at all.
// qmllint disable unqualified
import QtQuick
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Browse

// "/collections": a paged grid of collection cards, 30 a page. The page is
// one list view: the heading and the error state are its header, the rows
// of cards its rows, the placeholders while a page loads its footer.
GridListView {
    id: page

    CollectionsState {
        id: collections
    }
    readonly property PagedList list: collections.list
    readonly property bool failed: list.count === 0 && list.hasError

    model: list
    minTileWidth: 150
    columnSpacing: 16
    rowSpacing: 16

    // Size changes only ask for the next page; a scroll near the end also
    // asks again for a later page that failed.
    onNearEnd: scrolled => {
        if (scrolled)
            collections.scrolledNearEnd()
        else
            page.list.requestNext()
    }

    head: Column {
        PageHead {
            width: parent.width
            title: "کالکشن‌ها"
            subtitle: page.list.total !== undefined ? Furniture.formatCount(page.list.total) + " کالکشن" : ""
        }
        ErrorRetry {
            objectName: "collectionsError"
            visible: page.failed
            width: parent.width
            height: visible ? 360 : 0
            message: "خطا در دریافت اطلاعات"
            onRetry: page.list.requestReset()
        }
    }

    cell: CollectionCard {
        readonly property var card: (parent as GridCell)?.cell ?? ({})
        collectionId: card.collectionId ?? 0
        name: card.name ?? ""
        count: card.count ?? 0
        thumbnail: card.thumbnail ?? ""
    }

    // The placeholders of the page that loads, under the cards' rows.
    foot: Item {
        id: foot
        readonly property int shown: page.failed || !page.list.loading ? 0 : page.list.count === 0 ? 18 : 6
        readonly property real gap: page.list.count > 0 ? 16 : 0
        height: shown > 0 ? placeholders.implicitHeight + gap : 0

        Grid {
            id: placeholders
            objectName: "collectionsPlaceholders"
            y: foot.gap
            width: parent.width
            columns: page.columns
            spacing: 16

            Repeater {
                model: foot.shown

                Skeleton {
                    width: page.tileWidth
                    height: page.tileWidth * 3 / 2
                    radius: 8
                }
            }
        }
    }
}
