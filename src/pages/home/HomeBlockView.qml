import QtQuick
import Velmora.Pages.Home

// One block of the home page: the view of its kind, made from its file once
// the block comes near the visible part (`near`) and kept from then on. An
// unknown kind takes no space.
Item {
    id: view

    property string blockKind: "empty"
    // The page's state (links, quick access).
    property HomePageState page: null
    // What the view's file gets of its block.
    property var properties: ({})
    property bool near: false
    property bool started: false
    readonly property Item item: loader.item as Item

    function fileOf(kind) {
        switch (kind) {
        case "posts": return "PostsShelf.qml"
        case "collections": return "CollectionsShelf.qml"
        case "banner": return "HomeBanner.qml"
        case "notice": return "HomeNotice.qml"
        case "watching": return "ContinueWatching.qml"
        case "search": return "HomeSearch.qml"
        case "quick": return "QuickAccess.qml"
        default: return ""
        }
    }
    // The properties of the kind's view.
    function propertiesOf(kind) {
        const p = view.properties
        switch (kind) {
        case "posts": return { title: p.title, address: p.address, moreRoute: p.moreRoute }
        case "banner": return { title: p.title, image: p.image, titleRoute: p.titleRoute,
                                imdbScore: p.imdbScore, hasScore: p.hasScore }
        case "notice": return { image: p.image, noticeText: p.noticeText, link: p.link, page: view.page }
        case "quick": return { page: view.page }
        default: return {}
        }
    }
    function load() {
        const file = view.fileOf(view.blockKind)
        if (file === "" || view.started)
            return
        view.started = true
        loader.setSource(Qt.resolvedUrl(file), view.propertiesOf(view.blockKind))
    }

    objectName: "homeBlock_" + view.blockKind
    height: view.item ? view.item.implicitHeight : 0
    visible: view.height > 0

    onNearChanged: if (view.near) view.load()
    Component.onCompleted: if (view.near) view.load()

    Loader {
        id: loader
        width: view.width
        onLoaded: (loader.item as Item).width = Qt.binding(() => view.width)
    }
}
