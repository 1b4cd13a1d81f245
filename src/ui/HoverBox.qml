import QtQuick
import Velmora.Ui

// The clickable surface under buttons, chips, rows and menu entries. Without
// an action it is inert: dimmed, and it handles no pointer events at all.
// Tab reaches a box that acts; Enter or Space then presses it, and a ring
// shows where the focus is.
Item {
    id: box

    // The colour set the control paints with; a view that must keep one set
    // whatever the theme passes Theme.darkColors.
    property appColors colors: Theme.colors

    // The content; centred in the box unless fillContent is set.
    default property Item content
    // Called on a completed click; null makes the box inert.
    property var action: null
    property string tooltip: ""
    property real padding: 0
    property real horizontalPadding: padding
    property real verticalPadding: padding
    property real radius: 6
    property bool selected: false
    property real borderWidth: 0
    property color borderColor: "transparent"
    property color activeBg: colors.hover
    property color fg: colors.textMuted
    property color activeFg: colors.text
    property bool fillContent: false
    // The tooltip while it exists (the pointer over the box), else null.
    readonly property AppToolTip toolTip: tipLoader.tip

    readonly property bool interactive: typeof action === "function"
    readonly property bool hovered: interactive && area.containsMouse
    readonly property bool pressed: interactive && area.pressed && area.containsMouse
    readonly property bool active: interactive && (hovered || selected)
    // The colour for the content's text and icons.
    readonly property color foreground: active ? activeFg : fg
    // At rest (and inert) the fill is the active colour made clear, so that
    // the fade between the two changes only its alpha: a fade from clear
    // black would pass through dark shades of it (orange turns brown on the
    // way).
    readonly property color fill: pressed ? colors.pressed
                                  : active ? activeBg : Qt.rgba(activeBg.r, activeBg.g, activeBg.b, 0)

    implicitWidth: (content ? content.implicitWidth : 0) + 2 * horizontalPadding
    implicitHeight: (content ? content.implicitHeight : 0) + 2 * verticalPadding
    opacity: interactive ? 1 : 0.35
    activeFocusOnTab: interactive

    function press() {
        const action = box.action
        if (box.interactive)
            action()
    }

    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            box.press()
            event.accepted = true
        }
    }

    onContentChanged: {
        if (!content)
            return
        content.parent = holder
        if (fillContent)
            content.anchors.fill = holder
        else
            content.anchors.centerIn = holder
    }

    // The box's own parts; the content goes to the default property.
    data: [
        Rectangle {
            id: background
            objectName: "hoverBoxFill"
            anchors.fill: parent
            radius: box.radius
            color: box.fill
            border.width: box.borderWidth
            border.color: box.borderColor
            Behavior on color { ColorAnimation { duration: 120 } }
            Behavior on border.color { ColorAnimation { duration: 120 } }
        },

        Item {
            id: holder
            anchors.fill: parent
            anchors.leftMargin: box.horizontalPadding
            anchors.rightMargin: box.horizontalPadding
            anchors.topMargin: box.verticalPadding
            anchors.bottomMargin: box.verticalPadding
        },

        MouseArea {
            id: area
            anchors.fill: parent
            enabled: box.interactive
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            cursorShape: Qt.PointingHandCursor
            onClicked: box.press()
        },

        FocusRing {
            controlRadius: box.radius
            colors: box.colors
        },

        HoverHandler {
            id: tipHover
            enabled: box.tooltip !== ""
        },

        HoverToolTip {
            id: tipLoader
            text: box.tooltip
            wanted: tipHover.hovered
        }
    ]
}
