import QtQuick
import Velmora.Ui
import Velmora.Pages.Account

// The new-ticket dialog: the department, the title and the message. Closes
// with {id} of the new ticket, without a value when cancelled or when the
// service gave no id.
AppDialog {
    id: dialog

    readonly property NewTicketState form: NewTicketState {
        onSent: ticketId => {
            if (!dialog.route)
                return
            if (ticketId !== "")
                dialog.route.done({ id: ticketId })
            else
                dialog.route.dismiss()
        }
    }

    objectName: "newTicketDialog"
    preferredWidth: 560
    headerItem: Column {
        spacing: 2
        Text {
            width: parent.width
            text: Rtl.text("تیکت جدید")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            color: Theme.colors.orangeText
        }
        Text {
            width: parent.width
            text: Rtl.text("ارسال پیام به پشتیبانی")
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            color: Theme.colors.text
        }
    }

    Flickable {
        contentWidth: width
        contentHeight: fields.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        implicitHeight: fields.implicitHeight

        StretchColumn {
            id: fields
            width: parent.width
            spacing: 14

            Segmented {
                objectName: "departments"
                expand: true
                items: dialog.form.departments
                value: dialog.form.department
                onChanged: value => dialog.form.department = String(value)
            }
            LabeledField {
                label: "عنوان"
                TextBox {
                    objectName: "ticketTitle"
                    autofocus: true
                    text: dialog.form.title
                    onEdited: text => dialog.form.title = text
                    onSubmitted: if (dialog.form.canSend) dialog.form.submit()
                }
            }
            LabeledField {
                label: "متن پیام"
                TextBox {
                    objectName: "ticketMessage"
                    maxLines: 6
                    text: dialog.form.message
                    onEdited: text => dialog.form.message = text
                    onSubmitted: if (dialog.form.canSend) dialog.form.submit()
                }
            }
        }
    }

    actions: [
        Btn {
            kind: BtnKind.Ghost
            label: "انصراف"
            action: function () { dialog.requestClose() }
        },
        Btn {
            objectName: "sendTicket"
            kind: BtnKind.Primary
            label: "ارسال تیکت"
            loading: dialog.form.busy
            action: dialog.form.canSend ? function () { dialog.form.submit() } : null
        }
    ]
}
