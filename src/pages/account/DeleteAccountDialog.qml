import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Account

// The permanent deletion of the account, confirmed with the password.
AppDialog {
    id: dialog

    preferredWidth: 560
    headerItem: ColumnLayout {
        spacing: 4

        Text {
            text: Rtl.text("حذف حساب کاربری")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            font.family: Theme.textFamily
            color: Theme.colors.dangerText
        }
        Text {
            text: Rtl.text("حذف دائمی حساب")
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            font.family: Theme.textFamily
            color: Theme.colors.text
        }
        Text {
            Layout.fillWidth: true
            Layout.preferredWidth: 440
            text: Rtl.text("با حذف حساب کاربری، تمام اطلاعات و داده‌های شما به صورت کامل و غیرقابل بازگشت پاک خواهند شد")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.family: Theme.textFamily
            color: Theme.colors.textMuted
        }
    }

    ColumnLayout {
        spacing: 14

        DeleteAccountState {
            id: state
            onDeleted: if (dialog.route) dialog.route.done(true)
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: warnings.implicitHeight + 28
            radius: 12
            color: Qt.rgba(0.94, 0.27, 0.22, 0.08)
            border.width: 1
            border.color: Qt.rgba(0.94, 0.27, 0.22, 0.35)

            ColumnLayout {
                id: warnings
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 8

                Text {
                    text: Rtl.text("پیامدهای حذف حساب")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: true
                    font.family: Theme.textFamily
                    color: Theme.colors.text
                }
                Repeater {
                    model: [
                        { glyph: Icons.BookmarkMinus, text: "تمام لیست تماشای شما حذف می‌شود" },
                        { glyph: Icons.MessageSquare, text: "تمام دیدگاه‌های شما حذف می‌شود" },
                        { glyph: Icons.StarOff, text: "امتیازها و رای‌های شما از بین می‌رود" },
                        { glyph: Icons.Ticket, text: "تیکت‌ها و درخواست‌های شما حذف می‌شود" },
                        { glyph: Icons.Crown, text: "اشتراک ویژه فعال شما باطل می‌شود" },
                        { glyph: Icons.Alert, text: "این عملیات غیرقابل بازگشت است" }
                    ]

                    // The glyph at the start edge, on the text's first line;
                    // the text takes the rest of the row and wraps in it.
                    Item {
                        id: warning

                        required property var modelData

                        Layout.fillWidth: true
                        implicitHeight: Math.max(mark.height, line.implicitHeight)

                        Icon {
                            id: mark
                            anchors.left: parent.left
                            anchors.top: parent.top
                            anchors.topMargin: 2
                            glyph: warning.modelData.glyph
                            size: 15
                            color: Theme.colors.dangerText
                        }
                        Text {
                            id: line
                            anchors.left: mark.right
                            anchors.leftMargin: 8
                            anchors.right: parent.right
                            text: Rtl.text(warning.modelData.text)
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            font.family: Theme.textFamily
                            color: Theme.colors.text
                        }
                    }
                }
            }
        }

        LabeledField {
            Layout.fillWidth: true
            label: "تأیید با رمز عبور"

            TextBox {
                objectName: "deletePassword"
                hint: "رمز عبور خود را وارد کنید"
                password: true
                ltr: true
                autofocus: true
                onEdited: (value) => state.password = value
                onSubmitted: state.send()
            }
        }
    }

    actions: [
        Btn {
            kind: BtnKind.Ghost
            label: "انصراف"
            action: function () { if (dialog.route) dialog.route.done(false) }
        },
        DangerButton {
            objectName: "deleteAccountConfirm"
            label: "حذف دائمی حساب"
            icon: Icons.Trash
            filled: true
            busy: state.busy
            action: state.password !== "" ? function () { state.send() } : null
        }
    ]
}
