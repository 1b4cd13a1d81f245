pragma ComponentBehavior: Bound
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

    PagedScrollViewNoTop {
        objectName: "publicListsScroll"
        anchors.fill: parent
        visible: root.lists.shownCount > 0
        onLoadMore: (scrolled) => root.lists.loadMore(scrolled)

        AutoGrid {
            objectName: "publicListsGrid"
            minTileWidth: 220
            spacing: 18

            Repeater {
                model: root.lists.model
                delegate: ListCard {
                    id: card
                    required list
                    toggleSaveAction: function () { root.lists.toggle(card.list.id) }
                }
            }
        }
    }
}
