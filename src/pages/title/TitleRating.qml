import QtQuick

// The title's stars, average and vote count, and sending the user's vote.
Item {
    // The title's detail record (PostDetail).
    property var post: null

    implicitHeight: 0
    visible: false
}
