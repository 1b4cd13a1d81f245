import QtQuick
import Velmora.Ui

// The heading of a page: the title (24 px, bold, wrapping when room runs
// out), an optional subtitle beside it, and an optional view at the row's
// end; 18 px of space below.
Item {
    id: head

    property string title: ""
    property string subtitle: ""
    // A view at the end of the row (the left), or null.
    property Item trailing: null

    readonly property real trailingWidth: trailing ? trailing.implicitWidth : 0
    readonly property real subtitleRoom: subtitleText.visible ? 12 + subtitleText.implicitWidth : 0
    readonly property real rowHeight: Math.max(titleText.height, subtitleText.visible ? subtitleText.height : 0,
                                               trailing ? trailing.implicitHeight : 0)

    implicitWidth: titleText.implicitWidth + subtitleRoom + trailingWidth
    implicitHeight: rowHeight + 18

    onTrailingChanged: {
        if (trailing) {
            trailing.parent = head
            trailing.anchors.right = head.right
            trailing.anchors.verticalCenter = titleText.verticalCenter
        }
    }

    Text {
        id: titleText
        objectName: "pageTitle"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: (head.rowHeight - height) / 2
        width: Math.max(0, Math.min(implicitWidth, head.width - head.subtitleRoom - head.trailingWidth))
        text: Rtl.text(head.title)
        textFormat: Text.PlainText
        font.pixelSize: 24
        font.bold: true
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.5
        wrapMode: Text.Wrap
        color: Theme.colors.text
    }
    Text {
        id: subtitleText
        objectName: "pageSubtitle"
        visible: head.subtitle !== ""
        anchors.left: titleText.right
        anchors.leftMargin: 12
        anchors.verticalCenter: titleText.verticalCenter
        text: Rtl.text(head.subtitle)
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.colors.textDim
    }
}
