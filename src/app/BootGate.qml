import QtQuick
import Velmora.App

// Runs the boot behind the boot screen and, once booted, shows the main view.
// It never returns to the boot screen after that.
Loader {
    id: gate

    readonly property bool ready: AppBoot.phase === AppBoot.Ready && AppBoot.session !== null

    sourceComponent: ready ? mainView : bootScreen

    Component {
        id: bootScreen
        BootScreen {
            id: screen
            objectName: "bootScreen"
            phase: AppBoot.phase
            title: AppBoot.title
            message: AppBoot.message
            url: AppBoot.url
            updateEndpoint: AppBoot.updateEndpoint
            onRetry: AppBoot.start()
            onInstall: AppBoot.showRequiredUpdate(screen)
            onOpenSite: AppBoot.openSite(AppBoot.url)
        }
    }

    Component {
        id: mainView
        MainView {
            objectName: "mainView"
            session: AppBoot.session
        }
    }
}
