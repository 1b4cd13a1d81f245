pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Browse

// "/search" without a query: the recent searches as chips, newest first.
PageScroll {
    id: page

    SearchHistoryState {
        id: history
    }

    PageHead {
        title: "جستجو"
    }
    EmptyState {
        objectName: "historyEmpty"
        visible: history.items.length === 0
        text: "نام فیلم، سریال یا بازیگر را در کادر بالای پنجره بنویسید (Ctrl+K)، یا از دکمه کنار آن جستجوی پیشرفته را باز کنید"
        minHeight: 360
    }
    Item {
        visible: history.items.length > 0
        implicitHeight: visible ? Math.max(recentLabel.implicitHeight, clearAll.implicitHeight) + 14 : 0

        Text {
            id: recentLabel
            anchors.left: parent.left
            anchors.right: clearAll.left
            anchors.rightMargin: 12
            text: Rtl.text("جستجوهای اخیر")
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.bold: true
            color: Theme.colors.text
        }
        LinkText {
            id: clearAll
            objectName: "clearHistory"
            anchors.right: parent.right
            anchors.verticalCenter: recentLabel.verticalCenter
            text: Rtl.text("حذف همه")
            action: function () { history.clear() }
        }
    }
    Flow {
        objectName: "historyChips"
        visible: history.items.length > 0
        spacing: 10

        Repeater {
            model: history.items

            HistoryChip {
                required property string modelData
                objectName: "historyChip"
                text: modelData
                onTapped: RouterContext.go(history.open(modelData))
                onRemoved: history.remove(modelData)
            }
        }
    }
}
