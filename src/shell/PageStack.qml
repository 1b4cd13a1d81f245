pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages
import Velmora.Shell

// One page per router entry, keyed by the entry's id: an entry keeps its page
// (and the page's state) while it stays in the stack; only the page on top
// shows. A pushed page fades in over 140 ms above the page beneath; a popped
// page fades out over 100 ms above the page that comes back on top. Only
// those two are drawn meanwhile.
Item {
    id: stack

    // A pushed page is fading in, so the page beneath it still shows.
    property bool fading: false

    Repeater {
        id: pages
        model: PageStackModel { id: stackModel; router: RouterContext.router }

        // A focus scope of its own, so that a page that leaves the top takes
        // its focused field's focus with it (the shortcuts get it back).
        delegate: FocusScope {
            id: page
            required property int index
            required property int entryId
            required property url location
            required property bool isTop
            required property bool leaving
            property bool wasShown: false

            objectName: "page:" + entryId
            anchors.fill: parent
            visible: isTop || leaving || (stack.fading && index === pages.count - 2)
            opacity: 0

            function show() {
                leave.stop()
                if (wasShown) {
                    // Back on top after the page above left: it is there at
                    // once, beneath the leaving page.
                    fade.stop()
                    opacity = 1
                    return
                }
                wasShown = true
                fade.restart()
            }
            onIsTopChanged: {
                if (isTop)
                    show()
                else
                    page.focus = false
            }
            onLeavingChanged: {
                if (!leaving)
                    return
                page.focus = false
                fade.stop()
                leave.restart()
            }
            Component.onCompleted: {
                if (isTop)
                    show()
                else
                    opacity = 1
                wasShown = true
            }
            Component.onDestruction: if (fade.running) stack.fading = false

            NumberAnimation {
                id: fade
                target: page
                property: "opacity"
                from: 0
                to: 1
                duration: ShellRules.pageFadeInMs
                onRunningChanged: stack.fading = running
            }
            NumberAnimation {
                id: leave
                target: page
                property: "opacity"
                to: 0
                duration: ShellRules.pageFadeOutMs
            }

            // Opaque, so the page beneath does not show through during a fade.
            Rectangle {
                anchors.fill: parent
                color: Theme.colors.background
            }

            RoutePage {
                anchors.fill: parent
                location: page.location
            }
        }
    }
}
