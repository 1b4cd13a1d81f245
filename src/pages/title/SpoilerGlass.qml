import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora.Ui

// The cover of a spoiler comment: the text blurred, a frosted layer over it
// and the notice; a tap takes it away, as do Enter and Space once Tab has
// reached it. It is as tall as the blurred text.
Item {
    id: glass

    property string text: ""

    signal tapped()

    implicitHeight: Math.max(hidden.implicitHeight, notice.implicitHeight + 16)
    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            glass.tapped()
            event.accepted = true
        }
    }

    Text {
        id: hidden
        width: parent.width
        text: glass.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        font.family: Theme.textFamily
        color: Theme.colors.text
        visible: false
    }
    GaussianBlur {
        anchors.fill: hidden
        source: hidden
        deviation: 6
        radius: 16
        samples: 33
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.dark ? Qt.rgba(1, 1, 1, hover.hovered ? 0.16 : 0.10) : Qt.rgba(0, 0, 0, hover.hovered ? 0.12 : 0.07)
        border.width: 1
        border.color: Theme.colors.border
    }
    Row {
        id: notice
        anchors.centerIn: parent
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.EyeOff
            size: 16
            color: Theme.colors.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, glass.width - 48)
            text: Rtl.text("این نظر داستان را لو می‌دهد؛ برای نمایش کلیک کنید")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.family: Theme.textFamily
            color: Theme.colors.text
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: glass.tapped()
    }
    FocusRing {
        controlRadius: 8
    }
}
