// Qt 6.4: not "pragma ComponentBehavior: Bound": the card's asynchronous
// loader does not incubate a bound component (the rows stayed empty). The card's
// content reads this file's ids as an unbound component does.
// qmllint disable unqualified
import QtQuick
import Velmora.Ui
import Velmora.State
import Velmora.Downloads

// One download on the downloads page: the poster, the title and file, the
// progress and status line, and the item's actions. The roles come from the
// manager's list; the actions go to the page's state.
Item {
    id: row

    required property string downloadId
    required property string title
    required property string movieName
    required property string shortTitle
    required property string postTitle
    required property string label
    required property string thumbnail
    required property real postId
    required property string fileNameText
    required property int status
    required property real progress
    required property string statusText
    required property int percent
    property DownloadsPageState pageState
    // The card's place in the row: the gap at the start side, its width and
    // the space below it.
    property real sideMargin: 0
    property real cardWidth: width
    property real gap: 0

    // The title in the language the title setting asks for, when the names
    // were kept with the download; else the title it was added with (as
    // downloadShownTitle, which titles the player's request, has it).
    readonly property string shownTitle: {
        Prefs.titleType
        const named = movieName !== "" || shortTitle !== "" || postTitle !== ""
        const chosen = named ? Prefs.titleOfPost(movieName, postTitle, shortTitle) : ""
        return chosen !== "" ? chosen : title
    }

    // The play button takes clicks only once the pointer has moved since the
    // row finished under it: a click meant for "pause" never starts playback.
    // A move is the pointer at another place in the window: the hover events
    // that the row's own re-layout sends (the buttons change under a pointer
    // at rest, the card's height with them) find it where it was, and the
    // card as a whole stays under it meanwhile.
    property bool playArmed: true
    property point pointerAtFinish
    onCompletedChanged: {
        if (completed && cardHover.hovered) {
            pointerAtFinish = cardHover.point.scenePosition
            playArmed = false
        } else {
            playArmed = true
        }
    }
    ListView.onReused: playArmed = true

    readonly property bool completed: status === DownloadListModel.Completed
    readonly property bool failed: status === DownloadListModel.Failed
    readonly property bool running: status === DownloadListModel.Queued || status === DownloadListModel.Downloading
    readonly property color failRed: "#F04438"

    implicitHeight: card.height + gap
    height: implicitHeight

    Rectangle {
        id: card
        objectName: "downloadRow"
        anchors.left: parent.left
        anchors.leftMargin: row.sideMargin
        width: row.cardWidth
        // Until its content is incubated, as high as a finished row's (the
        // others are a few pixels higher).
        height: Math.max(69, content.item ? (content.item as Item).implicitHeight : 66) + 20
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        radius: 14

        HoverHandler {
            id: cardHover
            onPointChanged: {
                const p = point.scenePosition
                if (!row.playArmed && (p.x !== row.pointerAtFinish.x || p.y !== row.pointerAtFinish.y))
                    row.playArmed = true
            }
        }

        // What the card shows is incubated over the next frames, a few rows a
        // frame, so that a page of rows never holds the window at once.
        Loader {
            id: content
            anchors.fill: parent
            asynchronous: true
            sourceComponent: Item {
                implicitHeight: info.implicitHeight

                // The poster at the start side (the right), opening the title page.
                Rectangle {
                    id: poster
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 46
                    height: 69
                    radius: 6
                    color: Theme.colors.raised

                    NetPicture {
                        anchors.fill: parent
                        url: row.thumbnail
                        radius: 6
                        fallback: "qrc:/Velmora/Ui/assets/img/noimage.jpg"
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: RouterContext.go("/title/" + row.postId.toFixed(0))
                    }
                }

                Column {
                    id: info
                    anchors.left: poster.right
                    anchors.leftMargin: 14
                    anchors.right: actions.left
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0

                    Row {
                        width: parent.width
                        spacing: 10

                        Text {
                            objectName: "downloadTitle"
                            width: Math.min(implicitWidth, parent.width - (labelText.visible ? labelText.width + 10 : 0))
                            text: row.shownTitle
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.bold: true
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.colors.text
                        }
                        Text {
                            id: labelText
                            visible: row.label !== ""
                            width: Math.min(implicitWidth, parent.width / 2)
                            anchors.verticalCenter: parent.verticalCenter
                            text: Rtl.text(row.label)
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            color: Theme.colors.textMuted
                        }
                    }
                    Item { width: 1; height: 3 }
                    Text {
                        objectName: "downloadFile"
                        width: parent.width
                        // A file name reads left to right as one run, at the right edge.
                        LayoutMirroring.enabled: false
                        horizontalAlignment: Text.AlignRight
                        text: row.fileNameText
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.colors.textDim
                    }
                    Item { visible: !row.completed; width: 1; height: 4 }
                    Rectangle {
                        objectName: "downloadProgress"
                        visible: !row.completed
                        width: parent.width
                        height: 5
                        radius: 4
                        color: Theme.colors.borderStrong

                        Rectangle {
                            anchors.left: parent.left
                            width: parent.width * row.progress
                            height: parent.height
                            radius: 4
                            color: row.failed ? row.failRed
                                 : row.status === DownloadListModel.Downloading ? "#FB3A3A" : Theme.colors.textDim
                        }
                    }
                    Item { visible: !row.completed; width: 1; height: 2 }
                    Item { width: 1; height: 3 }
                    Row {
                        width: parent.width
                        spacing: 0

                        Icon {
                            visible: row.completed || row.failed
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: row.completed ? Icons.CheckCircle : Icons.Alert
                            size: 13
                            color: row.completed ? Theme.colors.greenText : Theme.colors.dangerText
                        }
                        Item { visible: row.completed || row.failed; width: 6; height: 1 }
                        Text {
                            objectName: "downloadStatus"
                            width: parent.width - (row.completed || row.failed ? 19 : 0)
                                   - (percentText.visible ? percentText.implicitWidth : 0)
                            anchors.verticalCenter: parent.verticalCenter
                            text: Rtl.text(row.statusText)
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: row.failed ? Theme.colors.dangerText : Theme.colors.textMuted
                        }
                        Text {
                            id: percentText
                            objectName: "downloadPercent"
                            visible: row.percent >= 0
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.percent + "%"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.bold: true
                            color: Theme.colors.text
                        }
                    }
                }

                // The actions at the end side (the left).
                Row {
                    id: actions

                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0

                    Rectangle {
                        visible: row.completed
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 28
                        radius: 6
                        color: playBox.hovered ? Theme.brandFillHover : Theme.brandFill

                        HoverBox {
                            id: playBox
                            objectName: "downloadPlay"
                            anchors.fill: parent
                            radius: 6
                            tooltip: "پخش با پلیر داخلی"
                            activeBg: "transparent"
                            fg: "white"
                            activeFg: "white"
                            action: function () {
                                if (row.playArmed)
                                    row.pageState.play(row.downloadId)
                            }

                            Icon {
                                filled: true
                                glyph: FilledIcons.Play
                                size: 18
                                color: "white"
                            }
                        }
                    }
                    Item { visible: row.completed; width: 4; height: 1 }
                    IconBtn {
                        objectName: "downloadPause"
                        visible: row.running
                        icon: Icons.Pause
                        tooltip: "توقف"
                        action: function () { row.pageState.pause(row.downloadId) }
                    }
                    IconBtn {
                        objectName: "downloadResume"
                        visible: !row.running && !row.completed
                        icon: Icons.RotateCw
                        tooltip: "ادامه دانلود"
                        action: function () { row.pageState.resume(row.downloadId) }
                    }
                    IconBtn {
                        objectName: "downloadReveal"
                        icon: Icons.Folder
                        tooltip: "نمایش در پوشه"
                        action: function () { row.pageState.reveal(row.downloadId) }
                    }
                    IconBtn {
                        objectName: "downloadRemove"
                        icon: Icons.Trash
                        tooltip: "حذف"
                        action: function () { row.pageState.remove(row.downloadId) }
                    }
                }
            }
        }
    }
}
