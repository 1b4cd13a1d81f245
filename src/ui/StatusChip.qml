import QtQuick
import Velmora.Ui

// The pill of a ticket's or request's status, coloured by the status table.
Rectangle {
    id: chip

    // A status key of the service ("pending", "answered", …).
    property string status: ""
    readonly property statusStyle style: Furniture.statusStyle(status, Theme.colors)

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 2
    radius: 20
    color: style.fill

    Text {
        id: label
        objectName: "statusLabel"
        anchors.centerIn: parent
        text: Rtl.text(chip.style.label)
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: chip.style.textColor
    }
}
