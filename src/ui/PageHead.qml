import QtQuick
import QtQuick.Layouts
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

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 18

    onTrailingChanged: {
        if (trailing) {
            trailing.parent = trailingHolder
            trailing.anchors.centerIn = trailingHolder
        }
    }

    RowLayout {
        id: row
        width: head.width
        spacing: 0

        Text {
            objectName: "pageTitle"
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: Rtl.text(head.title)
            textFormat: Text.PlainText
            font.pixelSize: 24
            font.bold: true
            lineHeight: 1.5
            wrapMode: Text.Wrap
            color: Theme.colors.text
        }
        Item {
            visible: head.subtitle !== ""
            implicitWidth: 12
        }
        Text {
            objectName: "pageSubtitle"
            visible: head.subtitle !== ""
            text: Rtl.text(head.subtitle)
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.colors.textDim
        }
        // The rest of the row; it pushes the trailing view to the end.
        Item {
            Layout.fillWidth: true
        }
        Item {
            id: trailingHolder
            visible: head.trailing !== null
            implicitWidth: head.trailing ? head.trailing.implicitWidth : 0
            implicitHeight: head.trailing ? head.trailing.implicitHeight : 0
        }
    }
}
