pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui

// The link chooser: the built-in player or download manager, the known
// external programs, the browser and copying. A tap closes it with the
// option's key; the page's state runs the option after it has closed.
AppDialog {
    id: dialog

    property string mode: "play"
    property string heading: ""
    property string info: ""
    property var options: []

    preferredWidth: 560
    headerItem: Column {
        spacing: 4
        Text {
            width: parent.width
            text: Rtl.text(dialog.heading)
            textFormat: Text.PlainText
            color: Theme.colors.orangeText
            font.pixelSize: 12
            font.bold: true
        }
        Text {
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            color: Theme.colors.text
            font.pixelSize: 17
            font.bold: true
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: dialog.info !== ""
            text: Rtl.text(dialog.info)
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    Flow {
        id: tiles
        spacing: 10
        Repeater {
            model: dialog.options
            delegate: HoverBox {
                id: tile
                required property var modelData
                readonly property bool featured: modelData.featured
                objectName: "choice_" + modelData.key
                width: featured ? tiles.width : (tiles.width - 10) / 2
                height: 62
                radius: 10
                fillContent: true
                borderWidth: 1
                borderColor: featured ? Theme.brandRed : Theme.colors.border
                activeBg: featured ? Qt.rgba(0.98, 0.23, 0.23, 0.22) : Theme.colors.hover
                action: modelData.disabled ? null : function () { dialog.route.done({ key: tile.modelData.key }) }

                Rectangle {
                    radius: 10
                    color: tile.featured ? Qt.rgba(0.98, 0.23, 0.23, 0.10) : "transparent"
                    Row {
                        id: tileRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        Item {
                            width: 36
                            height: 36
                            anchors.verticalCenter: parent.verticalCenter
                            Image {
                                id: picture
                                anchors.centerIn: parent
                                visible: tile.modelData.image !== ""
                                source: tile.modelData.image !== "" ? "qrc:/Velmora/Ui/" + tile.modelData.image : ""
                                width: 30
                                height: 30
                                fillMode: Image.PreserveAspectFit
                            }
                            Icon {
                                anchors.centerIn: parent
                                // A program without a picture of its own here shows the player glyph.
                                visible: picture.status !== Image.Ready
                                glyph: tile.modelData.glyph ? tile.modelData.glyph : Icons.MonitorPlay
                                size: 20
                                color: Theme.colors.text
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: tileRow.width - 36 - tileRow.spacing
                            spacing: 2
                            Text {
                                width: parent.width
                                text: Rtl.text(tile.modelData.name)
                                textFormat: Text.PlainText
                                color: Theme.colors.text
                                font.pixelSize: 14
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                text: Rtl.text(tile.modelData.note)
                                textFormat: Text.PlainText
                                color: Theme.colors.textDim
                                font.pixelSize: 11
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
}
