import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// One field of the home search panel: its glyph, its label and a chevron,
// orange while the field holds a filter; a click opens the field's choices.
HoverBox {
    id: dropdown

    property HomeSearchState search: null
    property string key: ""
    property bool compact: false
    property var pickAction: null

    readonly property bool fieldActive: {
        const s = dropdown.search
        if (!s)
            return false
        s.revision
        return s.isActive(dropdown.key)
    }
    readonly property string label: {
        const s = dropdown.search
        if (!s)
            return ""
        s.revision
        return s.labelOf(dropdown.key)
    }
    readonly property color tint: dropdown.fieldActive ? Theme.colors.orangeText : Theme.colors.textMuted

    objectName: "searchField_" + dropdown.key
    height: dropdown.compact ? 38 : 44
    radius: dropdown.compact ? 19 : 10
    borderWidth: 1
    borderColor: dropdown.fieldActive ? Theme.colors.orangeText : Theme.colors.borderStrong
    // A light orange fill while the field holds a filter.
    selected: dropdown.fieldActive
    activeBg: dropdown.fieldActive ? Qt.rgba(1, 0.6, 0, 0.14) : Theme.colors.hover
    action: function () {
        const pick = dropdown.pickAction
        if (typeof pick === "function")
            pick(dropdown.key)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: dropdown.search ? dropdown.search.icon(dropdown.key) : 0
            size: 16
            color: dropdown.tint
        }
        Text {
            objectName: "fieldLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 - 16 - 16
            text: Rtl.text(dropdown.label)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 13
            color: dropdown.fieldActive ? Theme.colors.orangeText : Theme.colors.textMuted
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.ChevronDown
            size: 16
            color: dropdown.tint
        }
    }
}
