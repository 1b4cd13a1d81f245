import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The hero carousel: a 430 px band over the popular titles, one at a time,
// on a blurred and darkened copy of the shown poster; the poster, the
// information with the watch and save buttons, and on wide pages a picker of
// thumbnails. It advances every 7 s while the pointer is not over it. While
// loading a placeholder stands in; a failure or an empty answer shows nothing.
Item {
    id: hero

    readonly property var post: heroState.current

    implicitHeight: heroState.mode === HomeHeroState.Hidden ? 0 : 430
    visible: heroState.mode !== HomeHeroState.Hidden

    HomeHeroState {
        id: heroState
        Component.onCompleted: start()
    }

    Skeleton {
        objectName: "heroSkeleton"
        anchors.fill: parent
        visible: heroState.mode === HomeHeroState.Loading
                 || (heroState.mode === HomeHeroState.Shown && bandLoader.status !== Loader.Ready)
    }

    // The band is incubated over the next frames (its files read off the UI
    // thread), while the placeholder shows: the page shows its first frame
    // without waiting for it.
    Loader {
        id: bandLoader
        anchors.fill: parent
        asynchronous: true
        active: heroState.mode !== HomeHeroState.Hidden
        Component.onCompleted: bandLoader.setSource(Qt.resolvedUrl("HeroBand.qml"), { heroState: heroState })
    }
}
