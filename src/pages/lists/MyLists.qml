// Qt 6.4: not "pragma ComponentBehavior: Bound": the list view makes the
// head and the rows given to it in a context of its own, where a bound
// component is not made at all.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Lists

// The signed-in user's own lists with "لیست جدید", editing and deleting; a
// guest gets the sign-in prompt.
Item {
    id: root

    readonly property MyListsState mine: MyListsState {}

    function openForm(list) {
        const state = root.mine
        ListDialogs.showListForm(root, list).then(function (saved) {
            if (saved === true && state)
                state.refetch()
        })
    }

    Component.onCompleted: mine.start()

    EmptyState {
        objectName: "myListsSignedOut"
        anchors.fill: parent
        visible: !root.mine.signedIn
        text: "برای ساختن لیست وارد حساب کاربری شوید"
        action: Btn {
            kind: BtnKind.Primary
            label: "ورود / ثبت‌نام"
            action: function () { RouterContext.go("/auth") }
        }
    }

    // One list view under the lists page's fixed head: the intro line, the
    // new-list button and the states are its header, the lists its rows (a
    // grid of one column: a list removed or added moves only the rows after
    // it).
    GridListView {
        id: scroll
        objectName: "myListsScroll"
        anchors.fill: parent
        visible: root.mine.signedIn
        values: root.mine.status === MyListsState.Ready ? root.mine.lists : []
        minTileWidth: Math.max(1, columnWidth)
        rowSpacing: 10
        topMargin: 0

        head: Column {
            RowLayout {
                width: parent.width
                spacing: 12
                Text {
                    Layout.fillWidth: true
                    text: Rtl.text("لیست‌های شما برای همه قابل مشاهده است (حداکثر ۲۰ لیست)")
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    color: Theme.colors.textMuted
                }
                Btn {
                    objectName: "newList"
                    kind: BtnKind.Primary
                    icon: Icons.ListPlus
                    label: "لیست جدید"
                    action: function () { root.openForm(null) }
                }
            }
            Item { width: 1; height: 16 }
            CenterSpinner {
                objectName: "myListsSpinner"
                visible: root.mine.status === MyListsState.Loading
                width: parent.width
                height: visible ? implicitHeight : 0
                padding: 48
            }
            ErrorRetry {
                objectName: "myListsError"
                visible: root.mine.status === MyListsState.Failed
                width: parent.width
                height: visible ? implicitHeight : 0
                onRetry: root.mine.refetch()
            }
            EmptyState {
                objectName: "myListsEmpty"
                visible: root.mine.status === MyListsState.Ready && root.mine.lists.length === 0
                width: parent.width
                height: visible ? implicitHeight : 0
                text: "هنوز لیستی نساخته‌اید"
            }
        }

        cell: MyListRow {
            id: row
            readonly property var entry: (parent as GridCell)?.cell
            list: entry ?? ({})
            editAction: function () { root.openForm(row.entry) }
            deleteAction: function () { root.mine.remove(row.entry.id, row.entry.title) }
        }
    }
}
