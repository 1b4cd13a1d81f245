pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The collections shelf: shown only once the "collections" route answered
// with at least one collection.
Item {
    id: shelf

    implicitHeight: shelfState.shown ? row.implicitHeight : 0

    CollectionsShelfState {
        id: shelfState
        Component.onCompleted: start()
    }

    Shelf {
        id: row
        objectName: "collectionsShelf"
        width: shelf.width
        visible: shelfState.shown
        title: "کالکشن‌ها"
        moreRoute: "/collections"
        itemWidth: 164
        rowHeight: 262
        model: shelfState.collections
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
