import QtQuick
import QtQuick.Controls.Basic
import Velmora.App

// The root view until the shell exists: the outcome of the boot in text.
Item {
    id: root
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    readonly property var session: AppBoot.session

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 16

        Text {
            objectName: "bootTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: "#E6E8EE"
            font.pixelSize: 22
            font.bold: true
            text: {
                switch (AppBoot.phase) {
                case AppBoot.Booting: return "در حال اتصال..."
                case AppBoot.Ready: return root.session ? (root.session.appNameFa || root.session.appName) : ""
                case AppBoot.Blocked: return AppBoot.title
                default: return "اتصال برقرار نشد"
                }
            }
        }

        Text {
            objectName: "bootMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: "#A9AFBC"
            font.pixelSize: 15
            text: {
                if (AppBoot.phase === AppBoot.Ready && root.session)
                    return root.session.isLoggedIn ? "خوش آمدید، " + root.session.userName : "وارد حساب کاربری نشده اید"
                return AppBoot.message
            }
        }

        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: AppBoot.phase === AppBoot.Failed
            text: "تلاش دوباره"
            onClicked: AppBoot.start()
        }
    }
}
