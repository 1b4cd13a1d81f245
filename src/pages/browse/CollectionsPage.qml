pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Browse

// "/collections": a paged grid of collection cards, 30 a page.
PagedScrollView {
    id: page

    CollectionsState {
        id: collections
    }
    readonly property PagedList list: collections.list
    readonly property bool failed: list.count === 0 && list.hasError
    readonly property int columns: Furniture.autoFillColumns(grid.width, 150, 16)
    readonly property real cellWidth: Math.max(0, (grid.width - 16 * (columns - 1)) / columns)

    // Size changes only ask for the next page; a scroll near the end also
    // asks again for a later page that failed.
    onLoadMore: page.list.requestNext()
    onContentYChanged: {
        if (GridRules.nearEnd(page.contentHeight, page.contentY, page.height))
            collections.scrolledNearEnd()
    }

    PageHead {
        title: "کالکشن‌ها"
        subtitle: page.list.total !== undefined ? Furniture.formatCount(page.list.total) + " کالکشن" : ""
    }
    ErrorRetry {
        objectName: "collectionsError"
        visible: page.failed
        implicitHeight: visible ? 360 : 0
        message: "خطا در دریافت اطلاعات"
        onRetry: page.list.requestReset()
    }
    Grid {
        id: grid
        objectName: "collectionsGrid"
        visible: !page.failed
        columns: page.columns
        spacing: 16

        Repeater {
            model: page.list

            CollectionCard {
                required property int index
                readonly property var card: collections.card(index)
                width: page.cellWidth
                collectionId: card.collectionId
                name: card.name
                count: card.count
                thumbnail: card.thumbnail
            }
        }
        Repeater {
            model: page.list.loading ? (page.list.count === 0 ? 18 : 6) : 0

            Skeleton {
                width: page.cellWidth
                height: page.cellWidth * 3 / 2
                radius: 8
            }
        }
    }
}
