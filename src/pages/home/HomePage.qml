// Qt 6.4: not "pragma ComponentBehavior: Bound": the list view creates its
// header and footer in a context of its own, where a bound component cannot
// be created (the page showed no hero). Its components read this file's ids as an
// unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Pages.Home

// The page of "/": the hero, then one view per block of the server's list in
// its order, with quick access after the leading notices. The page is one
// list view: the hero is its header, the blocks its delegates. Only the blocks
// near the visible part have delegates, pooled as the page scrolls; what a block
// shows is kept by the page's state and reaches its row as a role, so a
// block scrolled out of sight comes back as it was. Once after the first
// frame the announcement shows when it is due.
Rectangle {
    id: page

    readonly property alias pageState: homeState
    readonly property alias scrollView: scroll

    color: Theme.colors.background

    HomePageState {
        id: homeState
    }

    ListView {
        id: scroll
        objectName: "homeScroll"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        reuseItems: true
        cacheBuffer: 600
        T.ScrollBar.vertical: AppScrollBar {}
        model: homeState.blocks
        // The page's scroll view: the shell's scroll keys move it, and a
        // notch of the wheel moves it by a fixed step.
        readonly property bool pageScroll: true

        WheelStep {
            target: scroll
        }
        // Tab goes block by block through the whole list, and what it
        // reaches comes into view, a shelf's poster sideways too.
        ListTab {
            view: scroll
        }
        FocusReveal {
            target: scroll
        }

        header: HomeHero {
            objectName: "homeHero"
            width: scroll.width
            height: implicitHeight
            // The hero's placeholder gives way to nothing when the answer
            // fails; while the page is at its top it stays there.
            onHeightChanged: {
                if (!scroll.moving && scroll.contentY <= scroll.originY + 1)
                    Qt.callLater(scroll.positionViewAtBeginning)
            }
        }

        delegate: HomeBlockView {
            id: block

            required property string kind
            required blockState
            required property string title
            required property string address
            required property string moreRoute
            required property string image
            required property string noticeText
            required property string link
            required property string titleRoute
            required property string imdbScore
            required property bool hasScore

            width: scroll.width
            blockKind: block.kind
            page: homeState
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
            ListView.onReused: block.show()
        }

        footer: Item {
            width: scroll.width
            height: 48
        }
    }

    // After the first frame, once for this page, while it is shown. The
    // dialog's files are read only when it is due.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (!page.visible || !homeState.takeAnnouncement())
                return
            const dialog = Qt.createComponent(Qt.resolvedUrl("AnnouncementDialog.qml"))
            Dialogs.showAppDialog(page, dialog, {
                announcement: homeState.announcement,
                page: homeState
            }, true).then(function () { homeState.announcementClosed() })
        }
    }
}
