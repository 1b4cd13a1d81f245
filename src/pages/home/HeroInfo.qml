import QtQuick
import Velmora.Ui

// What the hero says of the shown post, aligned to the start side in white:
// the label, the title, the score, year and genre, the plot, the update
// note, and the watch and save buttons. The hero's fade keeps it dark behind
// them in both themes, so the accents are the dark set's.
Column {
    id: info

    // The roles of the post (postroles' names).
    property var post: ({})
    property string title: ""
    property bool saved: false
    property var openAction: null
    property var toggleAction: null

    readonly property string plot: info.post.plot === undefined ? "" : info.post.plot.trim()

    spacing: 12

    Text {
        width: info.width
        text: Rtl.text("محبوب‌ترین‌ها")
        textFormat: Text.PlainText
        color: Theme.darkColors.orangeText
        font.pixelSize: 14
        font.bold: true
    }
    Text {
        objectName: "heroTitle"
        width: info.width
        text: info.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 30
        font.bold: true
        elide: Text.ElideRight
    }
    Flow {
        width: info.width
        spacing: 16

        Row {
            visible: info.post.hasScore === true
            spacing: 4
            // The score reads as a number: star and digits left to right.
            readonly property bool keepsLeftToRight: true
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Icon {
                glyph: FilledIcons.Star
                filled: true
                size: 16
                color: Theme.darkColors.goldText
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: info.post.imdbScore === undefined ? "" : info.post.imdbScore
                textFormat: Text.PlainText
                color: Theme.darkColors.goldText
                font.pixelSize: 14
                font.bold: true
            }
        }
        Text {
            visible: text !== ""
            text: info.post.year === undefined ? "" : info.post.year
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
        }
        Text {
            visible: text !== ""
            text: info.post.genre === undefined ? "" : Rtl.text(info.post.genre)
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
        }
    }
    Text {
        objectName: "heroPlot"
        visible: info.plot !== ""
        width: Math.min(640, info.width)
        text: info.plot
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.85)
        font.pixelSize: 14
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.5
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
    Item {
        visible: info.post.update !== undefined && info.post.update !== ""
        width: info.width
        height: pill.height
        Rectangle {
        id: pill
        anchors.left: parent.left
        width: updateText.implicitWidth + 20
        height: updateText.implicitHeight + 8
        radius: height / 2
        color: Theme.orange
        Text {
            id: updateText
            anchors.centerIn: parent
            text: info.post.update === undefined ? "" : Rtl.text(info.post.update)
            textFormat: Text.PlainText
            color: Theme.onOrange
            font.pixelSize: 12
            font.bold: true
        }
        }
    }
    Row {
        width: info.width
        spacing: 12
        topPadding: 6

        Btn {
            objectName: "heroWatch"
            label: "تماشا و دانلود"
            icon: FilledIcons.Play
            filledIcon: true
            action: info.openAction
        }
        GlassButton {
            objectName: "heroSave"
            label: info.saved ? "ذخیره‌شده" : "ذخیره"
            icon: info.saved ? FilledIcons.Bookmark : Icons.Bookmark
            filledIcon: info.saved
            active: info.saved
            action: info.toggleAction
        }
    }
}
