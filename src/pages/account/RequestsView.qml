pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Account

// The list of the user's requests: the head with the new-request button,
// the loading, failed and empty states, one card per request (a click
// unfolds the staff's answer) and the note on a capped list.
Item {
    id: view

    property bool create: false

    RequestsState {
        id: requests
    }

    // The create flag opens the dialog once, after the first frame.
    Timer {
        interval: 0
        running: view.create
        onTriggered: requests.newRequest()
    }

    PageScroll {
        id: scroll
        anchors.fill: parent

        Item {
            implicitHeight: column.implicitHeight

            ColumnLayout {
                id: column
                objectName: "requestsColumn"
                width: Math.min(parent.width, 900)
                anchors.left: parent.left
                spacing: 10

                PageHead {
                    Layout.fillWidth: true
                    title: "درخواست‌ها"
                    trailing: Btn {
                        objectName: "newRequestButton"
                        label: "درخواست فیلم یا سریال"
                        icon: Icons.Clapperboard
                        action: function () { requests.newRequest() }
                    }
                }

                CenterSpinner {
                    visible: requests.query.state === QueryBuilder.AsyncLoading
                    Layout.fillWidth: true
                    padding: 48
                }
                ErrorRetry {
                    visible: requests.query.state === QueryBuilder.AsyncError
                    Layout.fillWidth: true
                    Layout.minimumHeight: 360
                    message: "خطا در دریافت اطلاعات"
                    onRetry: requests.retry()
                }
                EmptyState {
                    visible: requests.query.state === QueryBuilder.AsyncData && requests.count === 0
                    Layout.fillWidth: true
                    minHeight: 360
                    text: "فیلم یا سریالی که در سایت پیدا نمی‌کنید را درخواست دهید"
                }

                // The list takes the height of all its requests in the page,
                // but only those in the page's visible part (and a little
                // around it) have views: a list view no taller than that
                // part, moved along with the page's scroll, its views reused.
                Item {
                    id: listArea
                    objectName: "requestRows"
                    Layout.fillWidth: true
                    Layout.preferredHeight: rowList.contentHeight

                    // Where the list's top lies in the page's content.
                    readonly property real topInPage: {
                        scroll.contentY
                        scroll.contentHeight
                        scroll.width
                        return listArea.mapToItem(scroll.contentItem, 0, 0).y
                    }
                    // How far the visible part reaches into the list.
                    readonly property real offset: Math.max(0, scroll.contentY - listArea.topInPage)
                    onOffsetChanged: rowList.place()

                    ListView {
                        id: rowList
                        y: listArea.offset
                        width: listArea.width
                        // At least a pixel, so that a first view is made.
                        height: Math.max(rowList.count > 0 ? 1 : 0, Math.min(rowList.contentHeight, scroll.height))
                        // Placed from handlers: making views moves the origin while
                        // the position is being set, which a binding would take for
                        // a loop.
                        property bool placing: false
                        function place() {
                            if (rowList.placing)
                                return
                            rowList.placing = true
                            for (let i = 0; i < 4 && rowList.contentY !== rowList.originY + listArea.offset; ++i)
                                rowList.contentY = rowList.originY + listArea.offset
                            rowList.placing = false
                        }
                        onOriginYChanged: rowList.place()
                        Component.onCompleted: rowList.place()
                        interactive: false
                        reuseItems: true
                        cacheBuffer: 600
                        spacing: 10
                        model: requests

                        // Tab goes request by request through the whole list,
                        // the page scrolling to each.
                        ListTab {
                            view: rowList
                        }

                        delegate: Rectangle {
                            id: card

                            required property string requestId
                            required property string typeLabel
                            required property string title
                            required property string release
                            required property string createdAt
                            required property string status
                            required property string answer
                            required property bool expanded

                            objectName: "requestCard"
                            width: rowList.width
                            implicitHeight: cardColumn.implicitHeight + 28
                            radius: 12
                            color: Theme.colors.surface
                            border.width: 1
                            border.color: cardHover.hovered ? Theme.colors.borderStrong : Theme.colors.border
                            // Tab reaches the card; Enter or Space unfolds the answer.
                            activeFocusOnTab: true
                            Keys.onPressed: (event) => {
                                if (KeyRules.isPressKey(event.key, event.modifiers)) {
                                    requests.toggle(card.requestId)
                                    event.accepted = true
                                }
                            }

                            ColumnLayout {
                                id: cardColumn
                                x: 16
                                y: 14
                                width: parent.width - 32
                                spacing: 10

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 12

                                    Text {
                                        visible: card.typeLabel !== ""
                                        text: Rtl.text(card.typeLabel)
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                        font.family: Theme.textFamily
                                        color: Theme.colors.textDim
                                    }
                                    Row {
                                        Layout.fillWidth: true
                                        spacing: 4

                                        Text {
                                            width: Math.min(implicitWidth, parent.width - (releaseText.visible ? releaseText.implicitWidth + 4 : 0))
                                            text: card.title
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font.pixelSize: 14
                                            font.bold: true
                                            font.family: Theme.textFamily
                                            color: Theme.colors.text
                                        }
                                        Text {
                                            id: releaseText
                                            visible: card.release !== ""
                                            anchors.baseline: parent.children[0].baseline
                                            text: Rtl.text("(" + card.release + ")")
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            font.family: Theme.textFamily
                                            color: Theme.colors.textDim
                                        }
                                    }
                                    Text {
                                        visible: card.createdAt !== ""
                                        text: Rtl.text(card.createdAt)
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                        font.family: Theme.textFamily
                                        color: Theme.colors.textDim
                                    }
                                    StatusChip {
                                        status: card.status
                                    }
                                }
                                Rectangle {
                                    objectName: "requestAnswerLine"
                                    visible: card.expanded
                                    Layout.fillWidth: true
                                    implicitHeight: 1
                                    color: Theme.colors.border
                                }
                                Text {
                                    objectName: "requestAnswer"
                                    visible: card.expanded
                                    Layout.fillWidth: true
                                    text: card.answer
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 13
                                    font.family: Theme.textFamily
                                    color: Theme.colors.textMuted
                                }
                            }
                            HoverHandler {
                                id: cardHover
                                cursorShape: Qt.PointingHandCursor
                            }
                            TapHandler {
                                onTapped: requests.toggle(card.requestId)
                            }
                            FocusRing {
                                controlRadius: 12
                            }
                        }
                    }
                }

                Text {
                    visible: requests.cappedNote !== ""
                    Layout.fillWidth: true
                    text: Rtl.text(requests.cappedNote)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.family: Theme.textFamily
                    color: Theme.colors.textDim
                }
            }
        }
    }
}
