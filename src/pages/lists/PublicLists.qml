// Qt 6.4: not "pragma ComponentBehavior: Bound": the grid's list view makes
// the cells given to it in a context of its own, where a bound component is
// not made at all.
// qmllint disable unqualified
import QtQuick
import Velmora.Ui
import Velmora.Pages.Lists

// Every user's public lists, or the ones the user saved, as a grid of list
// cards with save pills.
Item {
    id: root

    property bool savedOnly: false
    readonly property PublicListsState lists: PublicListsState {
        savedOnly: root.savedOnly
    }

    Component.onCompleted: lists.start()

    CenterSpinner {
        objectName: "publicListsSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.lists.initialLoading
        padding: 48
    }
    ErrorRetry {
        objectName: "publicListsError"
        anchors.centerIn: parent
        visible: root.lists.failed
        onRetry: root.lists.retry()
    }
    EmptyState {
        objectName: "savedSignedOut"
        anchors.fill: parent
        visible: root.lists.view === PublicListsState.SavedSignedOut
        text: "برای دیدن لیست‌های ذخیره‌شده وارد حساب کاربری شوید"
        action: Btn {
            kind: BtnKind.Primary
            label: "ورود / ثبت‌نام"
            action: function () { RouterContext.go("/auth") }
        }
    }
    EmptyState {
        objectName: "publicListsEmpty"
        anchors.fill: parent
        visible: root.lists.view !== PublicListsState.SavedSignedOut && !root.lists.initialLoading
                 && !root.lists.failed && root.lists.shownCount === 0
        text: root.lists.emptyText
    }

    // The lists' grid is one list view, under the lists page's fixed head.
    GridListView {
        objectName: "publicListsScroll"
        anchors.fill: parent
        visible: root.lists.shownCount > 0
        model: root.lists.model
        minTileWidth: 220
        columnSpacing: 18
        rowSpacing: 18
        topMargin: 0
        loadAhead: 600
        onNearEnd: scrolled => root.lists.loadMore(scrolled)

        cell: ListCard {
            id: card
            readonly property var entry: (parent as GridCell)?.cell
            list: entry ? entry.list : ({})
            toggleSaveAction: function () { root.lists.toggle(card.list.id) }
        }
    }
}
