import QtQuick
import QtQuick.Window
import Velmora.Ui

// A tooltip created only while it is wanted (the pointer over its owner) and its
// owner is in a window: the pointer may rest over an owner whose page is
// leaving or not yet placed, and a list of many buttons makes none until one
// is hovered. Shown once created, so that its delay counts from then. It is shown
// only while the loader is active: the loader deletes an old tooltip later, and
// a delay still running must not open it once its owner has left the window.
Loader {
    id: tipLoader

    property string text: ""
    property bool wanted: false
    property int delay: Theme.tooltipDelayMs
    readonly property AppToolTip tip: item as AppToolTip

    anchors.fill: parent
    active: text !== "" && wanted && Window.window !== null
    sourceComponent: AppToolTip {}
    onLoaded: {
        const made = item as AppToolTip
        made.text = Qt.binding(() => tipLoader.text)
        made.delay = Qt.binding(() => tipLoader.delay)
        made.visible = Qt.binding(() => tipLoader.active)
    }
}
