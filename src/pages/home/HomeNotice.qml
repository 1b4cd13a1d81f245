import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// A notice block: a card with the text, centred, and the picture under it
// (at most 260 px high); with a web link the whole card opens it in the
// browser. A picture that fails is left out; a notice with neither text nor
// picture is not shown.
Item {
    id: notice

    property string image: ""
    property string noticeText: ""
    property string link: ""
    property HomePageState page: null

    function open() {
        if (notice.page)
            notice.page.openLink(notice.link)
    }

    readonly property bool showsPicture: notice.image !== "" && picture.status !== PictureItem.Error

    implicitHeight: notice.noticeText !== "" || notice.image !== "" ? card.height + 28 : 0
    visible: notice.implicitHeight > 0

    Rectangle {
        id: card
        objectName: "homeNotice"
        x: 32
        y: 28
        width: notice.width - 64
        height: column.height + 32
        radius: 14
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        // A card with a link is a Tab stop; Enter or Space opens it.
        activeFocusOnTab: notice.link !== ""
        Keys.onPressed: (event) => {
            if (notice.link !== "" && KeyRules.isPressKey(event.key, event.modifiers)) {
                notice.open()
                event.accepted = true
            }
        }

        Column {
            id: column
            x: 16
            y: 16
            width: card.width - 32
            spacing: 12

            Text {
                objectName: "noticeText"
                visible: notice.noticeText !== ""
                width: column.width
                text: Rtl.text(notice.noticeText)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.6
                font.pixelSize: 14
                color: Theme.colors.textMuted
            }
            NetPicture {
                id: picture
                visible: notice.showsPicture
                width: column.width
                height: visible ? Math.min(260, column.width * 0.3) : 0
                url: notice.image
                fit: PictureItem.Contain
                maxWidth: 1600
                radius: 10
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: notice.link !== ""
            cursorShape: Qt.PointingHandCursor
            onClicked: notice.open()
        }
        FocusRing {
            controlRadius: card.radius
        }
    }
}
