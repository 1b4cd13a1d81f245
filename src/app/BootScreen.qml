import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Velmora.Ui
import Velmora.Shell
import Velmora.App

// What shows until the boot succeeds: the logo with the spinner, the failure
// with a retry button, or the blocked notice with the way to the new version.
Rectangle {
    id: screen

    // AppBoot.Booting, AppBoot.Failed or AppBoot.Blocked.
    property int phase: AppBoot.Booting
    property string title: ""
    property string message: ""
    property string url: ""
    property string updateEndpoint: ""
    // The failure panel's button.
    property string retryLabel: "تلاش مجدد"
    // The buttons of the failure and blocked panels.
    signal retry()
    signal install()
    signal openSite()

    readonly property bool failed: phase === AppBoot.Failed
    readonly property bool blocked: phase === AppBoot.Blocked

    color: Theme.colors.background
    Behavior on color { ColorAnimation { duration: 200 } }

    RadialGradient {
        anchors.fill: parent
        verticalOffset: -0.3 * height / 2
        horizontalRadius: 0.9 * Math.min(width, height)
        verticalRadius: horizontalRadius
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0xFB / 255, 0x3A / 255, 0x3A / 255, 0.14) }
            GradientStop { position: 1.0; color: Qt.rgba(0xFB / 255, 0x3A / 255, 0x3A / 255, 0) }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(420, scroller.width - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 170
                height: 170
                source: "qrc:/Velmora/Ui/assets/img/logo.png"
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
            Item { width: 1; height: 6 }
            Text {
                objectName: "tagline"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Rtl.text("مرجع دانلود فیلم و سریال")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.colors.textMuted
            }
            Item { width: 1; height: 32 }

            Spinner {
                objectName: "bootSpinner"
                visible: !screen.failed && !screen.blocked
                anchors.horizontalCenter: parent.horizontalCenter
                size: 34
            }

            BootPanel {
                objectName: "bootPanel"
                visible: screen.failed || screen.blocked
                width: parent.width

                Text {
                    objectName: "blockedTitle"
                    visible: screen.blocked
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Rtl.text(screen.title)
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Theme.colors.text
                }
                Text {
                    objectName: "bootMessage"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Rtl.text(screen.message)
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    // 1.7 times the font size, not the font's line spacing.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.round(13 * 1.7)
                    color: Theme.colors.textMuted
                }
                Btn {
                    objectName: "retryButton"
                    visible: screen.failed
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: screen.retryLabel
                    action: function () { screen.retry() }
                }
                Btn {
                    objectName: "installButton"
                    visible: screen.blocked && screen.updateEndpoint !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "نصب نسخه جدید"
                    action: function () { screen.install() }
                }
                Btn {
                    objectName: "siteButton"
                    visible: screen.blocked && screen.updateEndpoint === "" && screen.url !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "دریافت نسخه جدید"
                    action: function () { screen.openSite() }
                }
            }
        }
    }

    // The caption row stays at the top while the content scrolls.
    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 48
        spacing: 0
        WindowControls { Layout.fillHeight: true }
        DragArea { Layout.fillWidth: true; Layout.fillHeight: true }
    }
}
