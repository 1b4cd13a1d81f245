pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui

// The public lists that hold a title, as a shelf of list cards; nothing while
// loading, after a failure or when no list holds it.
Item {
    id: root

    property real postId: 0
    readonly property RelatedListsState related: RelatedListsState {
        postId: root.postId
    }
    readonly property bool shown: related.lists.length > 0

    implicitHeight: shown ? shelf.implicitHeight : 0
    visible: shown

    Shelf {
        id: shelf
        objectName: "relatedListsShelf"
        width: root.width
        title: "در لیست‌های کاربران"
        itemWidth: 220
        rowHeight: 181.75
        model: root.shown ? root.related.lists : []
        delegate: ListCard {
            required property var modelData
            width: 220
            height: 181.75
            list: modelData
        }
    }
}
