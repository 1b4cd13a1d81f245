// Qt 6.4: not "pragma ComponentBehavior: Bound": the grid's list view makes
// the head and the cells given to it in a context of its own, where a bound
// component is not made at all.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Lists

// "/lists/<id>": one list's title, owner, counts, description and titles.
// Visitors can save it; its owner removes titles and adds them in the add
// panel.
Item {
    id: page

    property real listId: 0
    readonly property UserListState view: UserListState {
        listId: page.listId
    }
    readonly property bool ready: view.status === UserListState.Ready

    CenterSpinner {
        objectName: "listSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: page.view.status === UserListState.Loading
        padding: 48
    }
    ErrorRetry {
        objectName: "listError"
        anchors.centerIn: parent
        visible: page.view.status === UserListState.Failed
        onRetry: page.view.reload()
    }
    EmptyState {
        objectName: "listRefused"
        anchors.fill: parent
        visible: page.view.status === UserListState.Refused
        text: page.view.message
    }

    // One list view: the list's head, the add panel and the empty state are
    // its header, the rows of titles its rows.
    GridListView {
        objectName: "listScroll"
        anchors.fill: parent
        visible: page.ready
        values: page.ready ? page.view.posts : []
        minTileWidth: 150
        columnSpacing: 16
        rowSpacing: 16

        head: Column {
            RowLayout {
                width: parent.width
                spacing: 16

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 6

                    Text {
                        objectName: "userListTitle"
                        Layout.fillWidth: true
                        text: Rtl.text(page.view.title)
                        textFormat: Text.PlainText
                        font.pixelSize: 24
                        font.bold: true
                        wrapMode: Text.Wrap
                        color: Theme.colors.text
                    }
                    Text {
                        objectName: "userListLine"
                        Layout.fillWidth: true
                        text: Rtl.text(page.view.headerLine)
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        color: Theme.colors.textDim
                    }
                    Text {
                        objectName: "userListDescription"
                        visible: page.view.description !== ""
                        Layout.fillWidth: true
                        Layout.maximumWidth: 680
                        text: Rtl.text(page.view.description)
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        lineHeightMode: Text.FixedHeight
                        lineHeight: font.pixelSize * 1.6
                        wrapMode: Text.Wrap
                        color: Theme.colors.textMuted
                    }
                }
                Btn {
                    objectName: "listEditToggle"
                    visible: page.view.isOwner
                    Layout.alignment: Qt.AlignTop
                    kind: page.view.editing ? BtnKind.Ghost : BtnKind.Primary
                    icon: page.view.editing ? Icons.Close : Icons.Plus
                    label: page.view.editing ? "بستن" : "افزودن عنوان"
                    action: function () { page.view.editing = !page.view.editing }
                }
                Btn {
                    objectName: "listSaveToggle"
                    visible: !page.view.isOwner
                    Layout.alignment: Qt.AlignTop
                    kind: BtnKind.Ghost
                    icon: page.view.saved ? FilledIcons.Bookmark : Icons.Bookmark
                    filledIcon: page.view.saved
                    label: page.view.saved ? "ذخیره‌شده" : "ذخیره لیست"
                    action: function () { page.view.toggleSave() }
                }
            }
            Item { width: 1; height: 20 }
            Loader {
                id: addPanel
                objectName: "addPanelLoader"
                width: parent.width
                active: page.ready && page.view.isOwner && page.view.editing
                visible: active
                height: active && addPanel.item ? (addPanel.item as Item).implicitHeight : 0
                source: "AddPanel.qml"
                onLoaded: {
                    const panel = addPanel.item as AddPanel
                    panel.listId = page.listId
                    panel.existingIds = page.view.postIds
                    panel.height = Qt.binding(() => panel.implicitHeight)
                    panel.search.listChanged.connect(page.view.reload)
                }
            }
            Item {
                visible: addPanel.active
                width: 1
                height: 20
            }
            EmptyState {
                objectName: "listEmpty"
                visible: page.ready && page.view.posts.length === 0
                width: parent.width
                height: visible ? implicitHeight : 0
                text: "این لیست هنوز خالی است"
            }
        }

        cell: ListPostCard {
            id: cell
            readonly property var entry: (parent as GridCell)?.cell
            post: entry ?? ({})
            removeAction: page.view.isOwner ? function () { page.view.remove(cell.entry.id) } : null
        }
    }
}
