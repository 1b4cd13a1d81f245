pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora.Ui

// The self-update: checks the feed, shows the offered version and its notes,
// and on request downloads, verifies and starts its installer with a progress
// bar. When the automatic way fails it offers the site's download page.
EscHandler {
    id: root

    // The update feed, the site's download page and the opener's title;
    // empty texts are absent.
    property string endpoint: ""
    property string siteUrl: ""
    property string title: ""
    property bool required: false
    readonly property UpdateDialogState update: UpdateDialogState {
        endpoint: root.endpoint
        siteUrl: root.siteUrl
        title: root.title
        required: root.required
    }

    escapeAction: function () {
        if (root.update.canClose && root.route)
            root.route.dismiss()
    }

    Component.onCompleted: update.check()

    AppDialog {
        id: card
        objectName: "updateDialog"
        preferredWidth: 560
        showClose: root.update.canClose

        headerItem: Column {
            spacing: 0
            Text {
                width: parent.width
                text: root.update.captionText
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: Theme.colors.orangeText
            }
            Text {
                objectName: "updateHeading"
                width: parent.width
                text: Rtl.text(root.update.heading)
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.bold: true
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.6
                wrapMode: Text.Wrap
                color: Theme.colors.text
            }
            Text {
                objectName: "currentVersion"
                width: parent.width
                text: Rtl.text(root.update.currentVersionText)
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.colors.textMuted
            }
        }

        ColumnLayout {
            spacing: 0

            Item {
                objectName: "updateSpinner"
                visible: root.update.stage === UpdateDialogState.Checking
                Layout.fillWidth: true
                implicitHeight: 34 + 24
                Spinner {
                    anchors.centerIn: parent
                    size: 34
                }
            }

            Text {
                objectName: "noUpdateText"
                visible: root.update.stage === UpdateDialogState.None
                Layout.fillWidth: true
                text: root.update.noUpdateMessage
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.colors.textDim
                wrapMode: Text.Wrap
            }

            Flickable {
                id: notesBox
                objectName: "releaseNotes"
                visible: root.update.showsNotes
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(notes.implicitHeight, 240)
                contentWidth: width
                contentHeight: notes.implicitHeight
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: AppScrollBar {}

                Text {
                    id: notes
                    objectName: "releaseNotesText"
                    width: notesBox.width
                    text: Rtl.text(root.update.notes)
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.8
                    wrapMode: Text.Wrap
                    color: Theme.colors.textMuted
                }
            }

            Column {
                objectName: "updateProgress"
                visible: root.update.stage === UpdateDialogState.Installing
                Layout.fillWidth: true
                spacing: 8

                Rectangle {
                    id: track
                    objectName: "progressTrack"
                    width: parent.width
                    height: 5
                    radius: 4
                    color: Theme.colors.borderStrong
                    clip: true

                    Rectangle {
                        objectName: "progressBar"
                        readonly property bool determinate: root.update.fraction >= 0
                        anchors.left: parent.left
                        anchors.leftMargin: determinate ? 0 : sweep.offset
                        height: parent.height
                        width: determinate ? parent.width * root.update.fraction : parent.width * 0.3
                        radius: 4
                        color: Theme.brandRed
                    }

                    // The indeterminate bar's sweep from the start edge to the end.
                    QtObject {
                        id: sweep
                        property real offset: -track.width * 0.3
                    }
                    NumberAnimation {
                        target: sweep
                        property: "offset"
                        from: -track.width * 0.3
                        to: track.width
                        duration: 1200
                        loops: Animation.Infinite
                        running: root.update.stage === UpdateDialogState.Installing && root.update.fraction < 0
                    }
                }

                Text {
                    objectName: "progressText"
                    width: parent.width
                    text: Rtl.text(root.update.progressText)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.colors.textDim
                    wrapMode: Text.Wrap
                }
            }

            Text {
                objectName: "updateErrorText"
                visible: root.update.stage === UpdateDialogState.Error
                Layout.fillWidth: true
                Layout.topMargin: root.update.showsNotes ? 12 : 0
                text: root.update.errorMessage
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.colors.dangerText
                wrapMode: Text.Wrap
            }

            Row {
                visible: root.update.showsSiteButton || root.update.showsInstallButton
                Layout.topMargin: 16
                // The end edge: left once mirrored.
                Layout.alignment: Qt.AlignRight
                spacing: 10

                Btn {
                    objectName: "updateSite"
                    visible: root.update.showsSiteButton
                    kind: BtnKind.Ghost
                    icon: Icons.ExternalLink
                    label: "دانلود از سایت"
                    action: function () { root.update.openSite() }
                }
                Btn {
                    objectName: "updateInstall"
                    visible: root.update.showsInstallButton
                    kind: BtnKind.Primary
                    icon: Icons.Download
                    label: "نصب و راه‌اندازی دوباره"
                    action: function () { root.update.install() }
                }
            }
        }
    }
}
