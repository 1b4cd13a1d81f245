pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Pages.Home

// The page of "/": the hero, then one view per block of the server's list in
// its order, with quick access after the leading notices. Each block's view
// is made when it first comes near the visible part and then kept, so a
// block scrolled out of sight keeps its state. Once after the first frame
// the announcement shows when it is due.
Rectangle {
    id: page

    readonly property alias pageState: homeState
    readonly property alias scrollView: scroll

    color: Theme.colors.background

    HomePageState {
        id: homeState
    }

    Flickable {
        id: scroll
        objectName: "homeScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: AppScrollBar {}

        Column {
            id: column
            width: scroll.width

            HomeHero {
                width: column.width
            }

            Repeater {
                model: homeState.blocks

                HomeBlockView {
                    id: block

                    required property string kind
                    required property string blockKey
                    required property string title
                    required property string address
                    required property string moreRoute
                    required property string image
                    required property string noticeText
                    required property string link
                    required property string titleRoute
                    required property string imdbScore
                    required property bool hasScore

                    width: column.width
                    blockKind: block.kind
                    page: homeState
                    near: block.y < scroll.contentY + scroll.height + 600
                    properties: ({
                        title: block.title,
                        address: block.address,
                        moreRoute: block.moreRoute,
                        image: block.image,
                        noticeText: block.noticeText,
                        link: block.link,
                        titleRoute: block.titleRoute,
                        imdbScore: block.imdbScore,
                        hasScore: block.hasScore
                    })
                }
            }
        }
    }

    Component {
        id: announcementDialog
        AnnouncementDialog {}
    }

    // After the first frame, once for this page, while it is shown.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (!page.visible || !homeState.takeAnnouncement())
                return
            Dialogs.showAppDialog(page, announcementDialog, {
                announcement: homeState.announcement,
                page: homeState
            }, true).then(function () { homeState.announcementClosed() })
        }
    }
}
