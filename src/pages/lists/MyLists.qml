pragma ComponentBehavior: Bound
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

    PagedScrollViewNoTop {
        objectName: "myListsScroll"
        anchors.fill: parent
        visible: root.mine.signedIn

        RowLayout {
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
        Item { implicitHeight: 16 }
        CenterSpinner {
            objectName: "myListsSpinner"
            visible: root.mine.status === MyListsState.Loading
            height: visible ? implicitHeight : 0
            padding: 48
        }
        ErrorRetry {
            objectName: "myListsError"
            visible: root.mine.status === MyListsState.Failed
            height: visible ? implicitHeight : 0
            onRetry: root.mine.refetch()
        }
        EmptyState {
            objectName: "myListsEmpty"
            visible: root.mine.status === MyListsState.Ready && root.mine.lists.length === 0
            height: visible ? implicitHeight : 0
            text: "هنوز لیستی نساخته‌اید"
        }
        Column {
            id: rows
            spacing: 10
            visible: root.mine.status === MyListsState.Ready
            Repeater {
                model: root.mine.lists
                delegate: MyListRow {
                    id: row
                    required property var modelData
                    width: rows.width
                    list: modelData
                    editAction: function () { root.openForm(row.modelData) }
                    deleteAction: function () { root.mine.remove(row.modelData.id, row.modelData.title) }
                }
            }
        }
    }
}
