pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The collections shelf: shown only once the "collections" route answered
// with at least one collection.
Item {
    id: shelf

    // The shelf's state, kept by the page (HomePageState.blockState), started.
    // Null while a row kept for reuse outlives the blocks it showed.
    property CollectionsShelfState shelfState: null
    readonly property bool shown: shelf.shelfState !== null && shelf.shelfState.shown

    implicitHeight: shelf.shown ? row.implicitHeight : 0

    Shelf {
        id: row
        objectName: "collectionsShelf"
        width: shelf.width
        visible: shelf.shown
        title: "کالکشن‌ها"
        moreRoute: "/collections"
        itemWidth: 164
        rowHeight: 262
        model: shelf.shelfState ? shelf.shelfState.collections : []
        delegate: CollectionCard {
            required property var modelData
            width: 164
            height: 246
            collectionId: modelData.collectionId
            name: modelData.name
            count: modelData.count
            thumbnail: modelData.thumbnail
        }
    }
}
