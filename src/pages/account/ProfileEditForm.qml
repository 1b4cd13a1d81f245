import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Account

// "ویرایش اطلاعات": three rows of two fields and the save button. The
// fields keep what was typed while the same account is shown.
Panel {
    id: form

    // The user's raw record.
    property var user: null

    title: "ویرایش اطلاعات"

    ProfileEditState {
        id: edit
        user: form.user
    }

    RowLayout {
        spacing: 14

        LabeledField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "نام نمایشی"
            TextBox {
                id: displayBox
                objectName: "editDisplayname"
                onEdited: (value) => edit.displayname = value
            }
            Binding {
                target: displayBox
                property: "text"
                value: edit.displayname
            }
        }
        LabeledField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "شماره موبایل"
            TextBox {
                id: phoneBox
                objectName: "editPhone"
                ltr: true
                onEdited: (value) => edit.phone = value
            }
            Binding {
                target: phoneBox
                property: "text"
                value: edit.phone
            }
        }
    }
    RowLayout {
        spacing: 14

        LabeledField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "نام"
            TextBox {
                id: firstBox
                onEdited: (value) => edit.firstname = value
            }
            Binding {
                target: firstBox
                property: "text"
                value: edit.firstname
            }
        }
        LabeledField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "نام خانوادگی"
            TextBox {
                id: lastBox
                onEdited: (value) => edit.lastname = value
            }
            Binding {
                target: lastBox
                property: "text"
                value: edit.lastname
            }
        }
    }
    RowLayout {
        spacing: 14

        LabeledField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "رمز عبور جدید (اختیاری)"
            TextBox {
                id: passwordBox
                password: true
                ltr: true
                onEdited: (value) => edit.password = value
            }
            Binding {
                target: passwordBox
                property: "text"
                value: edit.password
            }
        }
        LabeledField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "تکرار رمز عبور جدید"
            TextBox {
                id: repeatBox
                password: true
                ltr: true
                onEdited: (value) => edit.rpassword = value
            }
            Binding {
                target: repeatBox
                property: "text"
                value: edit.rpassword
            }
        }
    }
    Item {
        implicitHeight: 48

        Btn {
            objectName: "saveProfile"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            label: "ذخیره تغییرات"
            loading: edit.busy
            action: function () { edit.save() }
        }
    }
}
