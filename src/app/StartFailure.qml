import QtQuick
import Velmora.App

// What shows when start-up cannot go on before the application's window: the
// boot screen's failure with what went wrong, and a button that ends the
// application.
BootScreen {
    required property string detail

    phase: AppBoot.Failed
    message: "ولمورا باز نشد.\n" + detail
    retryLabel: "بستن"
    onRetry: Qt.quit()
}
