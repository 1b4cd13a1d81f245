import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// The page of a location whose page is not built yet: its title, the
// location, and a note.
Rectangle {
    id: page

    property string title: ""
    property string location: ""

    color: Theme.colors.background

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: AppScrollBar {}

        Column {
            id: column
            x: 32
            y: 32
            width: parent.width - 64
            spacing: 0

            Text {
                objectName: "placeholderTitle"
                width: parent.width
                text: Rtl.text(page.title)
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.bold: true
                color: Theme.colors.text
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "placeholderLocation"
                width: parent.width
                text: page.location
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.colors.textDim
                // A location reads left to right, at the right edge.
                LayoutMirroring.enabled: false
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.WrapAnywhere
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                text: Rtl.text("این صفحه در مرحله ۳ ساخته می‌شود.")
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                wrapMode: Text.Wrap
            }
        }
    }
}
