pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Pages.Home

// The page of "/": the hero, then one view per block of the server's list in
// its order, with quick access after the leading notices. Only the blocks
// near the visible part have views, reused as the page scrolls; what a
// block shows is kept by the page's state, so a block scrolled out of sight
// comes back as it was. Once after the first frame the announcement shows
// when it is due.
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
        // The page's scroll view: the shell's scroll keys move it, and a
        // notch of the wheel moves it by a fixed step.
        readonly property bool pageScroll: true

        WheelStep {
            target: scroll
        }
        // What Tab reaches comes into view, a shelf's poster sideways too.
        FocusReveal {
            target: scroll
        }

        Column {
            id: column
            width: scroll.width

            HomeHero {
                width: column.width
            }

            // The blocks take their full height in the page, but only those
            // in the visible part and 600 px around it have views: a list
            // view no taller than the window, moved along with the page's
            // scroll, its views reused.
            Item {
                id: blocksArea
                objectName: "homeBlocks"
                width: column.width
                height: blocks.contentHeight

                // Where the blocks' top lies in the page's content: below the hero.
                readonly property real topInPage: column.y + blocksArea.y
                // How far the visible part reaches into the blocks; it only
                // chooses the blocks that get views (a block lies in the page
                // at its place in the list whatever it is), and does not follow
                // the list's height, which changes as views are made.
                readonly property real offset: Math.max(0, scroll.contentY - blocksArea.topInPage)
                // Placed once the change is through: placing makes and lets go
                // of views, the content's height follows, and the page's
                // scroll, held within it, can move, which changes the offset
                // again while it is being set.
                onOffsetChanged: placeLater.restart()

                Timer {
                    id: placeLater
                    interval: 0
                    onTriggered: blocks.place()
                }

                ListView {
                    id: blocks
                    width: blocksArea.width
                    // At least a pixel, so that a first view is made.
                    height: Math.max(blocks.count > 0 ? 1 : 0, Math.min(blocks.contentHeight, scroll.height))
                    // Placed from handlers: making views moves the origin while the
                    // position is being set, which a binding would take for a loop.
                    property bool placing: false
                    function place() {
                        if (blocks.placing)
                            return
                        blocks.placing = true
                        blocks.y = blocksArea.offset
                        for (let i = 0; i < 4 && blocks.contentY !== blocks.originY + blocksArea.offset; ++i)
                            blocks.contentY = blocks.originY + blocksArea.offset
                        blocks.placing = false
                    }
                    onOriginYChanged: blocks.place()
                    Component.onCompleted: blocks.place()
                    interactive: false
                    reuseItems: true
                    cacheBuffer: 600
                    model: homeState.blocks

                    delegate: HomeBlockView {
                        id: block

                        required property int index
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

                        width: blocks.width
                        blockKind: block.kind
                        page: homeState
                        blockState: homeState.blockState(block.index)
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
                        ListView.onReused: {
                            block.blockState = Qt.binding(() => homeState.blockState(block.index))
                            block.show()
                        }
                    }
                }
            }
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
