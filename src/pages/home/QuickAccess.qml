pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The quick-access grid: a heading and the tiles (without the subscription
// in free mode), as many columns of at least 190 px as fit, 10 px apart.
Item {
    id: quick

    property HomePageState page: null

    implicitHeight: 28 + heading.height + 14 + grid.height

    Row {
        id: heading
        x: 32
        y: 28
        width: quick.width - 64
        spacing: 10

        Rectangle {
            width: 4
            height: 20
            radius: 2
            color: "#FB3A3A"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: Rtl.text("دسترسی سریع")
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            color: Theme.colors.text
        }
    }

    Flow {
        id: grid
        objectName: "quickGrid"
        x: 32
        y: heading.y + heading.height + 14
        width: quick.width - 64
        spacing: 10

        // Columns of at least 190 px and the tile width that fills a row (quickGrid).
        readonly property real tileWidth: quick.page ? quick.page.quickTileWidth(grid.width) : grid.width

        Repeater {
            model: quick.page ? quick.page.quickTiles : []

            HoverCard {
                id: tile

                required property var modelData

                objectName: "quickTile"
                width: grid.tileWidth
                height: 64
                action: function () { RouterContext.go(tile.modelData.to) }

                Rectangle {
                    id: face
                    anchors.fill: parent
                    anchors.topMargin: tile.hovered ? -2 : 0
                    anchors.bottomMargin: tile.hovered ? 2 : 0
                    radius: 12
                    color: tile.hovered ? Theme.colors.raised : Theme.colors.surface
                    border.width: 1
                    border.color: tile.hovered ? Theme.colors.borderStrong : Theme.colors.border
                    Behavior on anchors.topMargin { NumberAnimation { duration: 150 } }

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        spacing: 12

                        // The glyph's rounded square, its colour running from
                        // the top left corner to the bottom right one, drawn
                        // with plain rectangles (no effect, so no shader and
                        // no offscreen pass of its own, which a software
                        // renderer would pay for on the home page's first
                        // frame): a square with a top-to-bottom gradient
                        // turned by -45 degrees, cut to the glyph's square,
                        // and a ring in the tile's colour whose inner edge
                        // rounds its corners (a border's inner radius is the
                        // radius less the border's width).
                        Item {
                            width: 40
                            height: 40
                            clip: true

                            Rectangle {
                                id: ramp
                                // Wider than the square's diagonal, so that
                                // it covers the square turned; the stops sit
                                // where the square's corners fall.
                                readonly property real side: 64
                                readonly property real corner: (side - 40 * Math.SQRT2) / (2 * side)
                                anchors.centerIn: parent
                                width: side
                                height: side
                                rotation: -45
                                gradient: Gradient {
                                    GradientStop { position: ramp.corner; color: tile.modelData.from }
                                    GradientStop { position: 1 - ramp.corner; color: tile.modelData.until }
                                }
                            }
                            Rectangle {
                                x: -10
                                y: -10
                                width: 60
                                height: 60
                                radius: 20
                                color: "transparent"
                                border.width: 10
                                border.color: face.color
                            }
                            // A veil that keeps the white glyph at 3:1 on the
                            // lightest tiles (orange and green) with their hues.
                            Rectangle {
                                anchors.fill: parent
                                radius: 10
                                color: Qt.rgba(0, 0, 0, 0.15)
                            }
                            Icon {
                                objectName: "quickGlyph"
                                anchors.centerIn: parent
                                glyph: tile.modelData.icon
                                size: 20
                                color: "white"
                            }
                        }
                        Text {
                            objectName: "quickLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, tile.width - 40 - 12 - 24)
                            text: Rtl.text(tile.modelData.label)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            // One line: a long label in a narrow tile gets a
                            // smaller size rather than being cut.
                            font.pixelSize: 14
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 11
                            font.bold: true
                            color: Theme.colors.text
                        }
                    }
                }
            }
        }
    }
}
