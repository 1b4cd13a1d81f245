pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui

// The suggested names under an actor or director field, right to left; a
// click reports the name.
Column {
    id: list

    property var names: []
    property real rowWidth: 240

    signal picked(string name)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Repeater {
        model: list.names

        HoverBox {
            id: row

            required property string modelData

            objectName: "nameSuggestion"
            width: list.rowWidth
            height: 36
            radius: 8
            fillContent: true
            horizontalPadding: 10
            action: function () { list.picked(row.modelData) }

            // Across the row, from its start side (the right).
            Text {
                objectName: "nameSuggestionText"
                text: Rtl.text(row.modelData)
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.pixelSize: 13
                color: row.foreground
            }
        }
    }
}
