import QtQuick
import Velmora.Ui

// The title of a section of the title page: a red bar and the title.
Row {
    id: sectionTitle

    property string title: ""

    spacing: 10

    Rectangle {
        width: 4
        height: 22
        radius: 2
        color: Theme.brandRed
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: Rtl.text(sectionTitle.title)
        textFormat: Text.PlainText
        color: Theme.colors.text
        font.pixelSize: 19
        font.bold: true
    }
}
