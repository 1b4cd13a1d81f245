import QtQuick
import QtQuick.Layouts
import Velmora.Ui

// The text button, primary (the deep brand red white reads on) or ghost. Without an action it is
// drawn at half opacity; while loading it shows a spinner, keeps full
// opacity and ignores clicks. Tab reaches a button that acts; Enter or Space
// then presses it, and a ring shows where the focus is.
Item {
    id: btn

    // The colour set the control paints with; a view that must keep one set
    // whatever the theme passes Theme.darkColors.
    property appColors colors: Theme.colors

    property string label: ""
    // Called on a completed click; null disables the button.
    property var action: null
    property int icon: 0
    // The icon is a glyph of the filled set (FilledIcons).
    property bool filledIcon: false
    property int kind: BtnKind.Primary
    property bool loading: false
    // Fill the width that the surrounding layout offers.
    property bool expand: false

    readonly property bool interactive: typeof action === "function" && !loading
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: interactive && area.pressed && area.containsMouse
    readonly property bool primary: kind === BtnKind.Primary
    readonly property color foreground: primary ? "white" : colors.text
    readonly property color fill: primary ? (hovered && interactive ? Theme.brandFillHover : Theme.brandFill)
                                          : (hovered && interactive ? colors.pressed : colors.hover)

    implicitHeight: 40
    implicitWidth: row.implicitWidth + 40
    Layout.fillWidth: expand
    opacity: interactive || loading ? 1 : 0.5
    scale: pressed ? 0.98 : 1
    // A focused button that starts loading keeps its stop until the focus leaves.
    activeFocusOnTab: interactive || activeFocus

    function press() {
        const action = btn.action
        if (btn.interactive)
            action()
    }

    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            btn.press()
            event.accepted = true
        }
    }

    Behavior on scale { NumberAnimation { duration: 80 } }

    Rectangle {
        objectName: "btnFill"
        anchors.fill: parent
        radius: 8
        color: btn.fill
        border.width: btn.primary ? 0 : 1
        border.color: btn.colors.borderStrong
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        Spinner {
            objectName: "btnSpinner"
            visible: btn.loading
            anchors.verticalCenter: parent.verticalCenter
            size: 16
            stroke: 2
            color: btn.foreground
            trackColor: "transparent"
            colors: btn.colors
        }
        Icon {
            visible: !btn.loading && btn.icon !== 0
            anchors.verticalCenter: parent.verticalCenter
            glyph: btn.icon
            filled: btn.filledIcon
            size: 18
            colors: btn.colors
            color: btn.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text(btn.label)
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: btn.foreground
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        // A disabled button still takes its clicks, and ignores them.
        acceptedButtons: Qt.LeftButton
        cursorShape: btn.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: btn.press()
    }

    FocusRing {
        colors: btn.colors
    }
}
