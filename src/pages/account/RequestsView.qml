// Qt 6.4: not "pragma ComponentBehavior: Bound", since the list view creates
// its header and footer in a context of its own, where a bound component is
// not created at all (the page would show no head). The delegate takes what it
// shows as required properties; the head and the foot read this file's ids
// as an unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Account

// The list of the user's requests: the head with the new-request button,
// the loading, failed and empty states, one card per request (a click
// unfolds the staff's answer) and the note on a capped list. The page is one
// list view: the head and the states are its header, the cards its rows
// (whether a card is unfolded is the model's "expanded" role), the note its
// footer; only the delegates near the screen are created.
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

    ListView {
        id: scroll
        objectName: "requestRows"
        anchors.fill: parent
        // As the other pages' scroll: 32 px at the sides, 24 above, 48 below;
        // the column at most 900 px wide.
        readonly property real columnWidth: Math.max(0, Math.min(900, width - 64))

        // The view keeps its rows when the page's direction changes (a list
        // view creates every delegate again then, at estimated places): its
        // own direction stays left to right, and its header, rows, footer and
        // scroll bar take the page's.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: false
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        cacheBuffer: 600
        reuseItems: true
        spacing: 10
        T.ScrollBar.vertical: AppScrollBar {
            LayoutMirroring.enabled: view.LayoutMirroring.enabled
        }
        model: requests

        // The page's scroll view: the shell's scroll keys move it, and a
        // notch of the wheel moves it by a fixed step.
        readonly property bool pageScroll: true
        WheelStep {
            target: scroll
        }
        // Tab goes request by request through the whole list, and what it
        // reaches comes into view.
        ListTab {
            view: scroll
        }
        FocusReveal {
            target: scroll
        }

        header: Item {
            LayoutMirroring.enabled: view.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll.width
            // 10 between the head's parts, and 10 above the first card.
            height: column.implicitHeight + 24 + 10

            // The page's column, 32 px in from the sides; the head's column
            // stands at its start.
            Item {
                y: 24
                anchors.left: parent.left
                anchors.leftMargin: 32
                width: Math.max(0, scroll.width - 64)
                height: column.implicitHeight

                ColumnLayout {
                    id: column
                    objectName: "requestsColumn"
                    anchors.left: parent.left
                    width: scroll.columnWidth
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
                }
            }
        }

        delegate: Item {
            id: slot
            LayoutMirroring.enabled: view.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            required property string requestId
            required property string typeLabel
            required property string title
            required property string release
            required property string createdAt
            required property string status
            required property string answer
            required property bool expanded
            width: scroll.width
            implicitHeight: card.implicitHeight
            height: implicitHeight

            Rectangle {
                id: card

                objectName: "requestCard"
                // What the walk and the tests read of the row.
                readonly property string requestId: slot.requestId
                anchors.left: parent.left
                anchors.leftMargin: 32
                width: scroll.columnWidth
                implicitHeight: cardColumn.implicitHeight + 28
                radius: 12
                color: Theme.colors.surface
                border.width: 1
                border.color: cardHover.hovered ? Theme.colors.borderStrong : Theme.colors.border
                // Tab reaches the card; Enter or Space unfolds the answer.
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    if (KeyRules.isPressKey(event.key, event.modifiers)) {
                        requests.toggle(slot.requestId)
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
                            visible: slot.typeLabel !== ""
                            text: Rtl.text(slot.typeLabel)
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
                                text: slot.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 14
                                font.bold: true
                                font.family: Theme.textFamily
                                color: Theme.colors.text
                            }
                            Text {
                                id: releaseText
                                visible: slot.release !== ""
                                anchors.baseline: parent.children[0].baseline
                                text: Rtl.text("(" + slot.release + ")")
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.family: Theme.textFamily
                                color: Theme.colors.textDim
                            }
                        }
                        Text {
                            visible: slot.createdAt !== ""
                            text: Rtl.text(slot.createdAt)
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.family: Theme.textFamily
                            color: Theme.colors.textDim
                        }
                        StatusChip {
                            status: slot.status
                        }
                    }
                    Rectangle {
                        objectName: "requestAnswerLine"
                        visible: slot.expanded
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.colors.border
                    }
                    Text {
                        objectName: "requestAnswer"
                        visible: slot.expanded
                        Layout.fillWidth: true
                        text: slot.answer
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
                    onTapped: requests.toggle(slot.requestId)
                }
                FocusRing {
                    controlRadius: 12
                }
            }
    }

        footer: Item {
            LayoutMirroring.enabled: view.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll.width
            height: (capped.visible ? 10 + capped.implicitHeight : 0) + 48

            Text {
                id: capped
                visible: requests.cappedNote !== ""
                y: 10
                anchors.left: parent.left
                anchors.leftMargin: 32
                width: scroll.columnWidth
                text: Rtl.text(requests.cappedNote)
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.family: Theme.textFamily
                color: Theme.colors.textDim
            }
        }
    }
}
