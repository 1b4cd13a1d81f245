import QtQuick
import Velmora.Ui

// A failed load: the message and a ghost "تلاش مجدد" button that retries.
EmptyState {
    id: error

    property string message: "خطا در دریافت اطلاعات"

    signal retry()

    text: message
    action: Btn {
        objectName: "retryButton"
        kind: BtnKind.Ghost
        label: "تلاش مجدد"
        icon: Icons.Refresh
        action: function () { error.retry() }
    }
}
