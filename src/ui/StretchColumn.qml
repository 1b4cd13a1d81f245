import QtQuick

// A column whose children all take its width, one after another.
Column {
    id: column

    function stretch() {
        for (let i = 0; i < children.length; ++i)
            children[i].width = Qt.binding(() => column.width)
    }

    onChildrenChanged: stretch()
    Component.onCompleted: stretch()
}
