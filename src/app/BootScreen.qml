import QtQuick
import QtQuick.Layouts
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

    // A red glow about a point above the middle, fading out at 0.9 times
    // the window's shorter side: a picture of it, enlarged (#FB3A3A at 14 %
    // opacity in its middle, falling evenly to none at the circle's edge).
    // An effect would have the software renderer compile shaders of its own
    // before the boot screen's first frame.
    Item {
        anchors.fill: parent
        clip: true

        Image {
            readonly property real radius: 0.9 * Math.min(screen.width, screen.height)
            x: screen.width / 2 - radius
            y: 0.35 * screen.height - radius
            width: 2 * radius
            height: 2 * radius
            source: "qrc:/Velmora/App/assets/img/boot-glow.png"
            smooth: true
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
