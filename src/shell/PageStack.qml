pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages
import Velmora.Shell

// One page per router entry, keyed by the entry's id: an entry keeps its page
// (and the page's state) while it stays in the stack; only the page on top
// shows. A page coming on top fades in, over 140 ms when pushed and 100 ms
// when the page above it left.
Item {
    id: stack

    property bool fading: false

    Repeater {
        id: pages
        model: PageStackModel { id: stackModel; router: RouterContext.router }

        delegate: Item {
            id: page
            required property int index
            required property int entryId
            required property url location
            required property bool isTop
            property bool wasShown: false

            objectName: "page:" + entryId
            anchors.fill: parent
            visible: isTop || (stack.fading && index === pages.count - 2)
            opacity: 0

            function show() {
                fade.duration = wasShown ? ShellRules.pageFadeOutMs : ShellRules.pageFadeInMs
                wasShown = true
                fade.restart()
            }
            onIsTopChanged: if (isTop) show()
            Component.onCompleted: if (isTop) show(); else opacity = 1

            NumberAnimation {
                id: fade
                target: page
                property: "opacity"
                from: 0
                to: 1
                onRunningChanged: stack.fading = running
            }

            // Opaque, so the page beneath does not show through during a
            // fade; rounded like the page area's corner.
            Rectangle {
                anchors.left: parent.left
                anchors.top: parent.top
                width: parent.width + 16
                height: parent.height + 16
                radius: 7
                color: Theme.colors.background
            }

            RoutePage {
                anchors.fill: parent
                location: page.location
            }
        }
    }
}
