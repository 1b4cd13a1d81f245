pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.State

// The poster and the information of the shown post, in two slides: when
// another post comes, it rises into view in one slide (fading in from a
// little below its place, 400 ms) while the post that was shown sinks out of
// view in the other. The same post arriving again (a refetch, a change of
// its saved state) is only updated in place.
Item {
    id: slides

    // What the poster and the watch button open, and the save button's
    // action; each is called with the post of the slide in front.
    property var openAction: null
    property var toggleAction: null

    // The slide in front (the other one is leaving or hidden).
    readonly property Slide front: aInFront ? slideA : slideB
    property bool aInFront: true

    // Shows a post (postroles' names) and whether it is in the watch list,
    // both read at one time, so that the leaving slide keeps its own state.
    function show(p, saved) {
        const shown = front.post
        if (shown.postId === undefined || shown.postId === p.postId) {
            front.post = p
            front.saved = saved
            front.settle()
            return
        }
        const leaving = front
        aInFront = !aInFront
        front.post = p
        front.saved = saved
        leaving.leave()
        front.enter()
    }

    component Slide: Item {
        id: slide

        property var post: ({})
        property bool saved: false
        readonly property bool inFront: slides.front === slide
        readonly property string shownTitle: {
            Prefs.titleType
            const p = slide.post
            return p.postId === undefined ? "" : Prefs.titleOfPost(p.movieName, p.postTitle, p.shortTitle)
        }

        width: slides.width
        height: slides.height
        z: inFront ? 1 : 0
        enabled: inFront
        visible: opacity > 0
        opacity: 0
        transform: Translate { id: shift }

        function enter() {
            sink.stop()
            rise.restart()
        }
        function leave() {
            rise.stop()
            sink.restart()
        }
        function settle() {
            if (rise.running)
                return
            sink.stop()
            slide.opacity = 1
            shift.y = 0
        }

        ParallelAnimation {
            id: rise
            NumberAnimation { target: slide; property: "opacity"; from: 0; to: 1; duration: 400 }
            NumberAnimation { target: shift; property: "y"; from: 18; to: 0; duration: 400; easing.type: Easing.OutCubic }
        }
        ParallelAnimation {
            id: sink
            NumberAnimation { target: slide; property: "opacity"; to: 0; duration: 400 }
            NumberAnimation { target: shift; property: "y"; to: 18; duration: 400; easing.type: Easing.InCubic }
        }

        // Anchors here are mirrored with the page: "left" is the start (right) side.
        HeroPoster {
            id: poster
            objectName: slide.inFront ? "heroPoster" : ""
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            thumbnail: slide.post.thumbnail === undefined ? "" : slide.post.thumbnail
            action: function () { if (slides.openAction) slides.openAction(slide.post) }
        }
        HeroInfo {
            anchors.left: poster.right
            anchors.leftMargin: 32
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            post: slide.post
            title: slide.shownTitle
            saved: slide.saved
            openAction: function () { if (slides.openAction) slides.openAction(slide.post) }
            toggleAction: function () { if (slides.toggleAction) slides.toggleAction(slide.post) }
        }
    }

    Slide { id: slideA }
    Slide { id: slideB }
}
