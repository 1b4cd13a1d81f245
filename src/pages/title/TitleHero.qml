pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Title

// The title's hero: the blurred backdrop, the poster, the kind, the titles,
// the facts line, genre chips, plot, notes, rating and the buttons.
Item {
    id: hero

    required property TitleView view
    property var watchAction: null
    property var addToListAction: null

    // A translucent white button or chip over the backdrop; gold while active.
    component Glass: Item {
        id: glass
        property string label: ""
        property int glyph: 0
        property bool filledGlyph: false
        property bool activeState: false
        property var action: null
        property real pill: 8
        property int textSize: 14
        readonly property color tint: activeState ? "#F5C518" : "white"
        implicitWidth: box.implicitWidth
        implicitHeight: 40
        Rectangle {
            anchors.fill: parent
            radius: glass.pill
            color: Qt.rgba(1, 1, 1, 0.10)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.18)
        }
        HoverBox {
            id: box
            anchors.fill: parent
            radius: glass.pill
            horizontalPadding: 16
            activeBg: Qt.rgba(1, 1, 1, 0.12)
            action: glass.action
            Row {
                spacing: 8
                Icon {
                    visible: glass.glyph !== 0
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: glass.glyph
                    filled: glass.filledGlyph
                    color: glass.tint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Rtl.text(glass.label)
                    textFormat: Text.PlainText
                    color: glass.tint
                    font.pixelSize: glass.textSize
                    font.bold: glass.glyph !== 0
                }
            }
        }
    }

    implicitHeight: content.implicitHeight + 64
    clip: true

    // The backdrop: the poster decoded small, blurred, darkened, fading into
    // the page at the bottom.
    NetPicture {
        objectName: "heroBackdrop"
        anchors.fill: parent
        url: hero.view.thumbnail
        decodeWidth: 48
        blur: 18
    }
    // Dark behind the whole content, whatever the theme, and dark enough
    // over a white poster for the orange kind at the top, the white glass
    // and the gold of a saved title under the pointer; the fade into the
    // page lies below the buttons, in the hero's bottom margin.
    Rectangle {
        id: shade
        width: parent.width
        height: Math.max(0, parent.height - fade.height)
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.74) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.86) }
        }
    }
    Rectangle {
        id: fade
        objectName: "heroFade"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 28
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.86) }
            GradientStop { position: 1; color: Theme.colors.background }
        }
    }

    Row {
        id: content
        x: 32
        y: 32
        width: hero.width - 64
        spacing: 28

        NetPicture {
            id: poster
            width: 250
            height: 375
            radius: 12
            url: hero.view.thumbnail
            fallback: "qrc:/Velmora/Ui/assets/img/noimage.jpg"
            darkBackdrop: true
        }

        Column {
            id: facts
            width: content.width - poster.width - content.spacing
            spacing: 12

            Text {
                width: parent.width
                text: Rtl.text(hero.view.isSerial ? "سریال" : "فیلم")
                textFormat: Text.PlainText
                color: Theme.darkColors.orangeText
                font.pixelSize: 13
                font.bold: true
            }
            TextEdit {
                objectName: "heroTitle"
                width: parent.width
                text: hero.view.title
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                color: "white"
                font.pixelSize: 30
                font.bold: true
                wrapMode: TextEdit.Wrap
            }
            Text {
                visible: hero.view.shortTitle !== ""
                width: parent.width
                LayoutMirroring.enabled: false
                horizontalAlignment: Text.AlignRight
                text: hero.view.shortTitle
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.75)
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Flow {
                width: parent.width
                spacing: 14
                Row {
                    visible: hero.view.score !== ""
                    spacing: 4
                    // The score reads as a number: star and digits left to right.
                    readonly property bool keepsLeftToRight: true
                    LayoutMirroring.enabled: false
                    Icon { glyph: FilledIcons.Star; filled: true; color: "#F5C518"; size: 16 }
                    Text {
                        text: hero.view.score
                        textFormat: Text.PlainText
                        color: "#F5C518"
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Text {
                        visible: hero.view.scoreCount !== ""
                        text: hero.view.scoreCount
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 12
                    }
                    HoverHandler { id: scoreHover }
                    AppToolTip { visible: scoreHover.hovered; text: "امتیاز IMDb" }
                }
                Repeater {
                    model: hero.view.facts
                    delegate: Text {
                        required property string modelData
                        text: Rtl.text(modelData)
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.85)
                        font.pixelSize: 14
                    }
                }
            }
            Flow {
                visible: hero.view.genres.length > 0
                width: parent.width
                spacing: 8
                Repeater {
                    model: hero.view.genres
                    delegate: Glass {
                        id: chip
                        objectName: "genreChip"
                        required property var modelData
                        implicitHeight: 30
                        pill: 15
                        textSize: 13
                        label: modelData.name
                        action: function () { RouterContext.go(chip.modelData.location) }
                    }
                }
            }
            TextEdit {
                visible: hero.view.plot !== ""
                width: Math.min(parent.width, 760)
                text: hero.view.plot
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                color: Qt.rgba(1, 1, 1, 0.85)
                font.pixelSize: 14
                wrapMode: TextEdit.Wrap
            }
            AutoGrid {
                visible: hero.view.notes.length > 0
                width: parent.width
                minTileWidth: 260
                spacing: 10
                Repeater {
                    model: hero.view.notes
                    delegate: Rectangle {
                        id: note
                        required property var modelData
                        readonly property color accent: modelData.kind === "dub" ? "#FB3A3A" : "#3B82F6"
                        implicitHeight: noteRow.implicitHeight + 24
                        radius: 10
                        color: Qt.rgba(0, 0, 0, 0.35)
                        border.color: Qt.rgba(1, 1, 1, 0.10)
                        Row {
                            id: noteRow
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 10
                            Rectangle {
                                width: 34
                                height: 34
                                radius: 8
                                color: note.accent
                                Icon {
                                    anchors.centerIn: parent
                                    glyph: note.modelData.kind === "dub" ? Icons.Mic : Icons.Video
                                    color: "white"
                                }
                            }
                            Column {
                                width: parent.width - 44
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: Rtl.text(note.modelData.title)
                                    textFormat: Text.PlainText
                                    color: "white"
                                    font.pixelSize: 13
                                    font.bold: true
                                }
                                Text {
                                    width: parent.width
                                    text: Rtl.text(note.modelData.text)
                                    textFormat: Text.PlainText
                                    color: Qt.rgba(1, 1, 1, 0.75)
                                    font.pixelSize: 12
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
            TitleRating {
                objectName: "heroRating"
                width: parent.width
                post: hero.view.post
                colors: Theme.darkColors
            }
            Rectangle {
                visible: hero.view.update !== ""
                anchors.left: parent.left
                width: updateText.implicitWidth + 20
                height: 26
                radius: 13
                color: Theme.orange
                Text {
                    id: updateText
                    anchors.centerIn: parent
                    text: Rtl.text(hero.view.update)
                    textFormat: Text.PlainText
                    color: Theme.onOrange
                    font.pixelSize: 12
                    font.bold: true
                }
            }
            Flow {
                width: parent.width
                spacing: 10
                Btn {
                    objectName: "watchButton"
                    label: hero.view.isSerial ? "قسمت‌ها" : "تماشا و دانلود"
                    icon: Icons.MonitorPlay
                    action: hero.watchAction
                }
                Glass {
                    objectName: "trailerButton"
                    visible: hero.view.hasTrailer
                    label: "تریلر"
                    glyph: Icons.Clapperboard
                    action: function () { hero.view.playTrailer() }
                }
                Glass {
                    objectName: "saveButton"
                    label: hero.view.saved ? "ذخیره‌شده" : "ذخیره"
                    glyph: hero.view.saved ? FilledIcons.Bookmark : Icons.Bookmark
                    filledGlyph: hero.view.saved
                    activeState: hero.view.saved
                    action: function () { hero.view.toggleWatchlist() }
                }
                Glass {
                    objectName: "addToListButton"
                    label: "افزودن به لیست"
                    glyph: Icons.ListPlus
                    action: hero.addToListAction
                }
            }
        }
    }
}
