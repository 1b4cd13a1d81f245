import QtQuick
import Velmora.Ui

// A titled horizontal row of fixed-width items, with an optional
// "مشاهده همه" link to moreRoute and round paging arrows that show while the
// pointer is over the row. The delegate makes item `index` of the model; it
// is to be `itemWidth` wide (width: shelf.itemWidth).
Item {
    id: shelf

    property string title: ""
    // The location of the full list; empty for no link.
    property string moreRoute: ""
    property alias model: list.model
    property alias delegate: list.delegate
    property real itemWidth: 164
    // The height of the row of items, the title excluded.
    property real rowHeight: 316
    readonly property int itemCount: list.count
    readonly property alias view: list

    readonly property bool hovered: rowHover.hovered
    // How far the row is scrolled from its first item, whatever the layout
    // direction, and how far it can be.
    readonly property bool rightToLeft: list.effectiveLayoutDirection === Qt.RightToLeft
    // The list's position (contentX) at its first item and at its last.
    readonly property real leftEndX: list.originX - list.leftMargin
    readonly property real rightEndX: list.originX + list.contentWidth + list.rightMargin - list.width
    readonly property real startX: rightToLeft ? rightEndX : leftEndX
    readonly property real endX: rightToLeft ? Math.min(rightEndX, leftEndX) : Math.max(leftEndX, rightEndX)
    readonly property real maxOffset: Math.abs(endX - startX)
    readonly property real offset: rightToLeft ? startX - list.contentX : list.contentX - startX
    readonly property bool canBack: list.count > 0 && ShelfRules.canBack(offset)
    readonly property bool canForward: list.count > 0 && ShelfRules.canForward(offset, maxOffset)

    // One page back (-1) or forward (+1): 85 % of the visible width, in 400 ms.
    function page(direction) {
        const target = ShelfRules.pageTarget(offset, direction, list.width, 0, maxOffset)
        paging.stop()
        paging.from = list.contentX
        paging.to = rightToLeft ? startX - target : startX + target
        paging.start()
    }

    implicitHeight: 28 + titleRow.height + 12 + rowHeight

    onCanBackChanged: if (!canBack && backArrow.activeFocus && canForward) forwardArrow.forceActiveFocus()
    onCanForwardChanged: if (!canForward && forwardArrow.activeFocus && canBack) backArrow.forceActiveFocus()

    Item {
        id: titleRow
        y: 28
        x: 32
        width: shelf.width - 64
        height: Math.max(titleText.implicitHeight, more.implicitHeight)

        Text {
            id: titleText
            objectName: "shelfTitle"
            anchors.left: parent.left
            anchors.right: more.visible ? more.left : parent.right
            anchors.rightMargin: more.visible ? 12 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text(shelf.title)
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            elide: Text.ElideRight
            color: Theme.colors.text
        }
        MoreLink {
            id: more
            objectName: "moreLink"
            visible: shelf.moreRoute !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            action: function () { RouterContext.go(shelf.moreRoute) }
        }
    }

    Item {
        id: row
        objectName: "shelfRow"
        y: titleRow.y + titleRow.height + 12
        width: shelf.width
        height: shelf.rowHeight

        HoverHandler {
            id: rowHover
        }

        ListView {
            id: list
            objectName: "shelfList"
            anchors.fill: parent
            orientation: ListView.Horizontal
            leftMargin: 32
            rightMargin: 32
            topMargin: 6
            bottomMargin: 4
            spacing: 16
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.HorizontalFlick
            reuseItems: true
            clip: true

            // Tab and Shift+Tab go poster by poster through the whole row.
            ListTab {
                view: list
            }

            NumberAnimation {
                id: paging
                target: list
                property: "contentX"
                duration: ShelfRules.pageMs
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]
            }
        }

        // Each arrow stays a Tab stop while it can page, and shows while it
        // holds the focus; when paging ends its way, the focus moves to the
        // other arrow.
        ShelfArrow {
            id: backArrow
            objectName: "backArrow"
            visible: shelf.canBack || activeFocus
            shown: (shelf.hovered || activeFocus) && shelf.canBack
            anchors.left: parent.left
            anchors.leftMargin: 10
            y: ShelfRules.arrowTop(shelf.itemWidth)
            icon: Icons.ChevronBack
            action: function () { shelf.page(-1) }
        }
        ShelfArrow {
            id: forwardArrow
            objectName: "forwardArrow"
            visible: shelf.canForward || activeFocus
            shown: (shelf.hovered || activeFocus) && shelf.canForward
            anchors.right: parent.right
            anchors.rightMargin: 10
            y: ShelfRules.arrowTop(shelf.itemWidth)
            icon: Icons.ChevronForward
            action: function () { shelf.page(1) }
        }
    }
}
