import QtQuick
import Velmora.Ui
import Velmora.Pages.Lists

// "/lists": every user's public lists (optionally only the saved ones) or the
// user's own lists, chosen by the segments under the heading.
Item {
    id: page

    property bool mine: false
    property bool savedOnly: false

    Column {
        id: header
        x: 32
        y: 24
        width: Math.max(0, page.width - 64)
        spacing: 0

        PageHead {
            width: parent.width
            title: "لیست‌ها"
        }
        Item {
            width: parent.width
            height: Math.max(segments.implicitHeight, savedChip.implicitHeight)

            Segmented {
                id: segments
                objectName: "listsSegments"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                items: [{ label: "لیست‌های عمومی", value: false }, { label: "لیست‌های من", value: true }]
                value: page.mine
                onChanged: (value) => page.mine = value
            }
            AppChip {
                id: savedChip
                objectName: "savedChip"
                visible: !page.mine
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: "ذخیره‌شده‌ها"
                selected: page.savedOnly
                icon: page.savedOnly ? FilledIcons.Bookmark : Icons.Bookmark
                filledIcon: page.savedOnly
                action: function () { page.savedOnly = !page.savedOnly }
            }
        }
        Item { width: 1; height: 18 }
    }

    Loader {
        id: body
        objectName: "listsBody"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: page.mine ? "MyLists.qml" : "PublicLists.qml"
        onLoaded: {
            const lists = body.item as PublicLists
            if (lists)
                lists.savedOnly = Qt.binding(() => page.savedOnly)
        }
    }
}
