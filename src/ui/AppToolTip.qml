import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// The tooltip of the whole interface: raised box, strong border, 12 px text.
T.ToolTip {
    id: tip

    delay: Theme.tooltipDelayMs
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height + 6 : 0
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: Rtl.text(tip.text)
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.family: Theme.textFamily
        color: Theme.colors.text
    }
    background: Rectangle {
        color: Theme.colors.raised
        border.width: 1
        border.color: Theme.colors.borderStrong
        radius: 6
    }
}
