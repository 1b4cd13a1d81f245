import QtQuick
import Velmora.Pages.Home

// One block of the home page, a delegate of the page's list: the view of its
// kind, created from its file. The list takes it from its reuse pool for
// another block as the page scrolls (`show()` again): a view of the same kind
// takes the other block's properties, one of another kind is created anew.
// What a view shows that must outlast it (a shelf's posts, the search panel's
// choices) is in `blockState`, which the page keeps. An unknown kind takes no
// space.
Item {
    id: view

    property string blockKind: "empty"
    // The page's state (links, quick access).
    property HomePageState page: null
    // What the view's file gets of its block.
    property var properties: ({})
    // The state the page keeps for the block (HomePageState.blockState).
    property QtObject blockState: null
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
        case "posts": return { title: p.title, address: p.address, moreRoute: p.moreRoute,
                               shelfState: view.blockState }
        case "collections": return { shelfState: view.blockState }
        case "banner": return { title: p.title, image: p.image, titleRoute: p.titleRoute,
                                imdbScore: p.imdbScore, hasScore: p.hasScore }
        case "notice": return { image: p.image, noticeText: p.noticeText, link: p.link, page: view.page }
        case "watching": return { played: view.blockState }
        case "search": return { searchState: view.blockState }
        case "quick": return { page: view.page }
        default: return {}
        }
    }
    // Shows the block the properties describe now.
    function show() {
        const file = view.fileOf(view.blockKind)
        const values = view.propertiesOf(view.blockKind)
        const shown = loader.item
        if (file !== "" && shown && loader.shownKind === view.blockKind) {
            for (const key in values)
                shown[key] = values[key]
            return
        }
        loader.shownKind = view.blockKind
        if (file === "")
            loader.source = ""
        else
            loader.setSource(Qt.resolvedUrl(file), values)
    }

    objectName: "homeBlock_" + view.blockKind
    height: view.item ? view.item.implicitHeight : 0
    visible: view.height > 0

    Component.onCompleted: view.show()

    Loader {
        id: loader
        property string shownKind: ""
        width: view.width
        onLoaded: {
            const shown = loader.item as Item
            shown.width = Qt.binding(() => view.width)
        }
    }
}
