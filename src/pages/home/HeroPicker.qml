pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.State

// The hero's thumbnails, two to a row; the shown one is framed in orange.
// A click shows that post (pickAction with its position).
Grid {
    id: picker

    property var posts: null
    property int index: 0
    property var pickAction: null

    columns: 2
    spacing: 10
    width: 126

    Repeater {
        model: picker.posts

        HoverCard {
            id: item

            required property int index
            required property string thumbnail
            required property string movieName
            required property string postTitle
            required property string shortTitle

            readonly property bool current: item.index === picker.index

            objectName: "heroPick"
            width: 58
            height: 87
            tooltip: {
                Prefs.titleType
                return Prefs.titleOfPost(item.movieName, item.postTitle, item.shortTitle)
            }
            scale: current ? 1.06 : 1
            opacity: current ? 1 : (hovered ? 0.8 : 0.5)
            action: function () {
                const pick = picker.pickAction
                if (typeof pick === "function")
                    pick(item.index)
            }

            NetPicture {
                anchors.fill: parent
                url: item.thumbnail
                fallback: "assets/img/noimage.jpg"
                darkBackdrop: true
                radius: 6
            }
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "transparent"
                border.width: item.current ? 2 : 0
                border.color: "#FF9800"
            }
        }
    }
}
