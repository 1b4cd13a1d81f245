import QtQuick

// The public lists that hold a title, as a shelf of list cards; nothing while
// loading, after a failure or when no list holds it.
Item {
    property int postId: 0

    implicitHeight: 0
    visible: false
}
