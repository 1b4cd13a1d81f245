pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Account

// One ticket: the head, the messages as bubbles, and the reply bar while the
// ticket is open.
Item {
    id: view

    property string ticketId: ""

    TicketState {
        id: ticket
        ticketId: view.ticketId
        onJumpToEnd: jump.restart()
    }

    // Jumps once the new messages are laid out.
    Timer {
        id: jump
        interval: 0
        onTriggered: messages.contentY = Math.max(0, messages.contentHeight - messages.height)
    }

    ColumnLayout {
        objectName: "ticketColumn"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: Math.min(parent.width, 900 + 64)
        spacing: 0

        PageScroll {
            id: messages
            objectName: "ticketMessages"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                implicitHeight: headRow.implicitHeight + 18

                Row {
                    id: headRow
                    width: parent.width
                    spacing: 10
                    IconBtn {
                        objectName: "ticketBack"
                        anchors.verticalCenter: parent.verticalCenter
                        icon: Icons.BackArrow
                        tooltip: "بازگشت به تیکت‌ها"
                        action: function () { RouterContext.go("/tickets") }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Rtl.text(ticket.title)
                        textFormat: Text.PlainText
                        font.pixelSize: 22
                        font.bold: true
                        color: Theme.colors.text
                    }
                    StatusChip {
                        visible: ticket.hasInfo
                        anchors.verticalCenter: parent.verticalCenter
                        status: ticket.status
                    }
                }
            }
            CenterSpinner {
                visible: ticket.query && ticket.query.state === QueryBuilder.AsyncLoading
                implicitHeight: visible ? 34 + 2 * padding : 0
            }
            ErrorRetry {
                visible: ticket.query && ticket.query.state === QueryBuilder.AsyncError
                implicitHeight: visible ? Math.max(minHeight, 360) : 0
                message: "خطا در دریافت اطلاعات"
                onRetry: ticket.query.refetch()
            }
            Text {
                objectName: "ticketMissing"
                visible: ticket.query && ticket.query.state === QueryBuilder.AsyncData && !ticket.hasInfo
                text: Rtl.text("تیکت پیدا نشد")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.colors.textDim
            }
            Column {
                spacing: 10

                Repeater {
                    model: ticket.messages

                    Bubble {
                        required property var modelData
                        width: parent ? parent.width : 0
                        mine: modelData.mine
                        content: modelData.content
                        createdAt: modelData.createdAt
                    }
                }
            }
        }

        Rectangle {
            objectName: "replyBar"
            visible: ticket.canReply
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? bar.implicitHeight + 24 : 0
            color: Theme.colors.background

            RowLayout {
                id: bar
                x: 32
                y: 12
                width: parent.width - 64
                spacing: 10

                TextBox {
                    id: replyBox
                    objectName: "replyBox"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    maxLines: 3
                    hint: "پاسخ خود را بنویسید…"
                    text: ticket.reply
                    onEdited: text => ticket.reply = text
                    // Ctrl+Enter.
                    onSubmitted: if (ticket.canSend) ticket.send()
                }
                Btn {
                    id: sendButton
                    objectName: "sendReply"
                    Layout.alignment: Qt.AlignBottom
                    kind: BtnKind.Primary
                    label: "ارسال"
                    icon: Icons.Send
                    loading: ticket.sending
                    action: ticket.canSend ? function () { ticket.send() } : null

                    AppToolTip {
                        visible: sendButton.hovered
                        text: "ارسال (Ctrl+Enter)"
                    }
                }
            }
        }
    }
}
