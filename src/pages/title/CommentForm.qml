import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Title

// The form of a new comment (in a card) or of a reply (below the comment's
// actions): the guest's name and e-mail, the text, the spoiler check and
// the send button.
Item {
    id: form
    objectName: "commentForm"

    property real postId: 0
    // The replied comment; an empty id makes a new comment.
    property string replyId: ""
    property string replyAuthor: ""
    // A reply form offers "انصراف".
    property bool cancellable: false

    signal cancelled()
    signal posted()

    readonly property bool reply: replyId !== ""

    function focusText() {
        textBox.forceFocus()
    }

    implicitHeight: frame.implicitHeight

    CommentFormState {
        id: state
        postId: form.postId
        replyId: form.replyId
        replyAuthor: form.replyAuthor
        onAccepted: {
            if (form.cancellable)
                form.cancelled()
            form.posted()
        }
    }

    Rectangle {
        id: frame
        width: parent.width
        implicitHeight: column.implicitHeight + (form.reply ? 0 : 32)
        color: form.reply ? "transparent" : Theme.colors.surface
        border.width: form.reply ? 0 : 1
        border.color: Theme.colors.border
        radius: 14

        ColumnLayout {
            id: column
            x: form.reply ? 0 : 16
            y: form.reply ? 0 : 16
            width: parent.width - 2 * x
            spacing: 10

            RowLayout {
                visible: state.guest
                Layout.fillWidth: true
                spacing: 10

                TextBox {
                    id: nameBox
                    objectName: "commentName"
                    Layout.fillWidth: true
                    hint: "نام"
                    onEdited: (value) => state.name = value
                }
                TextBox {
                    id: emailBox
                    objectName: "commentEmail"
                    Layout.fillWidth: true
                    hint: "ایمیل"
                    ltr: true
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    onEdited: (value) => state.email = value
                }
            }

            TextBox {
                id: textBox
                objectName: "commentText"
                Layout.fillWidth: true
                hint: state.hint
                maxLines: form.reply ? 3 : 4
                onEdited: (value) => state.text = value
                onSubmitted: if (state.canSend) state.send()
            }
            Binding {
                target: textBox
                property: "text"
                value: state.text
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Item {
                    objectName: "spoilerCheck"
                    implicitWidth: checkRow.implicitWidth
                    implicitHeight: 32
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => {
                        if (KeyRules.isPressKey(event.key, event.modifiers)) {
                            state.toggleSpoiler()
                            event.accepted = true
                        }
                    }

                    Row {
                        id: checkRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            radius: 4
                            color: state.spoiler ? Theme.brandFill : "transparent"
                            border.width: state.spoiler ? 0 : 1.5
                            border.color: Theme.colors.borderStrong

                            Icon {
                                objectName: "spoilerTick"
                                anchors.centerIn: parent
                                visible: state.spoiler
                                glyph: Icons.Check
                                size: 13
                                color: "white"
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Rtl.text("داستان را لو می‌دهد")
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.family: Theme.textFamily
                            color: Theme.colors.textMuted
                        }
                    }
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler {
                        onTapped: state.toggleSpoiler()
                    }
                    FocusRing {
                        controlRadius: 4
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                Btn {
                    visible: form.reply && form.cancellable
                    kind: BtnKind.Ghost
                    label: "انصراف"
                    action: function () { form.cancelled() }
                }
                Btn {
                    objectName: "commentSend"
                    label: state.sendLabel
                    icon: Icons.Send
                    loading: state.busy
                    action: state.canSend ? function () { state.send() } : null
                }
            }
        }
    }
}
