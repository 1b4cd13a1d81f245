import QtQuick

// The title's comments: the paged list, the form, replies, votes and deletion.
Item {
    property int postId: 0

    implicitHeight: 0
    visible: false
}
