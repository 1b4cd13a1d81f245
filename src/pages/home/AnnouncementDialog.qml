import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The server's announcement: its title, picture and text, and one button
// that opens the button's web address (when there is one) and closes.
AppDialog {
    id: dialog

    // title, content, image, buttonText, buttonUrl (HomePageState.announcement).
    property var announcement: ({})
    property HomePageState page: null

    objectName: "announcementDialog"
    title: dialog.announcement.title || ""
    preferredWidth: 520

    Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        contentWidth: width
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 14

            NetPicture {
                visible: (dialog.announcement.image || "") !== "" && status !== PictureItem.Error
                width: column.width
                height: visible ? Math.min(260, column.width * 0.6) : 0
                url: dialog.announcement.image || ""
                fit: PictureItem.Contain
                radius: 10
            }
            Text {
                objectName: "announcementContent"
                visible: text !== ""
                width: column.width
                text: dialog.announcement.content || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.7
                font.pixelSize: 14
                color: Theme.colors.textMuted
            }
        }
    }

    actions: [
        Btn {
            objectName: "announcementButton"
            label: dialog.announcement.buttonText || "متوجه شدم"
            action: function () {
                const url = dialog.announcement.buttonUrl || ""
                if (url !== "" && dialog.page)
                    dialog.page.openLink(url)
                if (dialog.route)
                    dialog.route.done(true)
            }
        }
    ]
}
