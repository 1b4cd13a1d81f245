pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Reels
import Velmora.Media

// The reels feed ("/reels"): one clip at a time in a vertical pager, stepped
// by the arrow keys, the wheel, a fling or the round buttons; the comments of
// a clip open in a panel beside it. The state (ReelsPageState) holds the
// rules; the pager only animates to the clip it names.
FocusScope {
    id: page

    focus: true

    ReelsPageState {
        id: feedState
        objectName: "reelsFeed"
        // Covered by a pushed page, the page is hidden.
        routeActive: page.visible
    }

    Component.onCompleted: {
        feedState.start()
        page.forceActiveFocus()
    }
    onVisibleChanged: if (visible) page.forceActiveFocus()

    Keys.onPressed: (event) => {
        event.accepted = feedState.handleKey(page.Window.activeFocusItem, event.key, event.isAutoRepeat)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    // The one video item: the active slide holds it.
    VideoView {
        id: clipVideo
        objectName: "reelVideo"
        visible: feedState.hasPlayer && parent !== page
        source: feedState.video
        anchors.centerIn: parent
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
    }

    EmptyState {
        id: refused
        objectName: "reelsRefused"
        visible: feedState.view === ReelsPageState.Refused
        anchors.fill: parent
        text: feedState.message
        action: feedState.refusalAction === ReelsPageState.NoAction ? null : refusalButton

        Btn {
            id: refusalButton
            objectName: "refusalButton"
            visible: refused.action !== null
            kind: BtnKind.Primary
            label: feedState.refusalAction === ReelsPageState.SignIn ? "ورود / ثبت‌نام" : "خرید اشتراک"
            action: function () {
                RouterContext.go(feedState.refusalAction === ReelsPageState.SignIn ? "/auth" : "/vip")
            }
        }
    }

    ErrorRetry {
        objectName: "reelsFailed"
        visible: feedState.view === ReelsPageState.Failed
        anchors.fill: parent
        message: feedState.errorText
        onRetry: feedState.reset()
    }

    EmptyState {
        objectName: "reelsEmpty"
        visible: feedState.view === ReelsPageState.Empty
        anchors.fill: parent
        text: "چیزی برای نمایش پیدا نشد"
        image: "qrc:/Velmora/Ui/assets/img/nodata.png"
    }

    CenterSpinner {
        objectName: "reelsLoading"
        visible: feedState.view === ReelsPageState.Loading
        anchors.centerIn: parent
        padding: 120
    }

    Item {
        id: feedRow
        objectName: "reelsFeedRow"
        anchors.fill: parent
        visible: feedState.view === ReelsPageState.Feed

        Item {
            id: pagerArea
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: commentsPanel.count > 0 ? commentsHolder.left : parent.right

            // The wheel of the whole pager area; a scrollable caption takes it first.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                onWheel: (wheel) => {
                    const dy = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.pixelDelta.y
                    wheel.accepted = feedState.wheel(-dy)
                }
            }

            // The pager: one slide a page high per clip, moved only by the
            // feed's steps. A slide more than a page away is hidden.
            Item {
                id: pager
                objectName: "reelsPager"
                property real position: 0

                anchors.fill: parent
                clip: true
                onHeightChanged: {
                    if (!move.running)
                        pager.position = feedState.index * pager.height
                }

                Item {
                    width: pager.width
                    y: -pager.position

                    Repeater {
                        model: feedState.reels

                        ReelSlide {
                            y: index * pager.height
                            width: pager.width
                            height: pager.height
                            visible: Math.abs(y - pager.position) < pager.height * 1.5
                            feed: feedState
                            video: clipVideo
                        }
                    }
                }
            }

            NumberAnimation {
                id: move
                property int targetIndex: 0
                target: pager
                property: "position"
                duration: 350
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                onFinished: feedState.settle(targetIndex)
            }

            Connections {
                target: feedState
                function onStepRequested(index) {
                    move.targetIndex = index
                    move.to = index * pager.height
                    move.restart()
                }
                function onCleared() {
                    move.stop()
                    pager.position = 0
                }
            }

            TapHandler {
                onTapped: page.forceActiveFocus()
            }
            // Buttons and chips keep their presses; drags start elsewhere.
            DragHandler {
                target: null
                xAxis.enabled: false
                grabPermissions: PointerHandler.CanTakeOverFromHandlersOfDifferentType
                                 | PointerHandler.ApprovesTakeOverByAnything
                onActiveChanged: active ? feedState.dragStarted() : feedState.dragEnded()
                onTranslationChanged: if (active) feedState.dragMoved(translation.y)
            }

            Column {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                RoundButton {
                    objectName: "previousReel"
                    icon: Icons.ChevronUp
                    tooltip: "قبلی"
                    action: function () { feedState.step(-1) }
                }
                RoundButton {
                    objectName: "nextReel"
                    icon: Icons.ChevronDown
                    tooltip: "بعدی"
                    action: function () { feedState.step(1) }
                }
            }

            Spinner {
                visible: feedState.loading
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                size: 24
            }
        }

        Item {
            id: commentsHolder
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: commentsPanel.count > 0 ? 360 : 0

            // One panel per clip: another clip's comments make a fresh one.
            Repeater {
                id: commentsPanel
                model: feedState.commentsReelId !== 0 ? [feedState.commentsReelId] : []

                ReelComments {
                    required property var modelData
                    width: commentsHolder.width
                    height: commentsHolder.height
                    reelId: modelData
                    commentsOpen: feedState.commentsReelOpen
                    onClosed: feedState.closeComments()
                }
            }
        }
    }
}
