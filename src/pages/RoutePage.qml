import QtQuick
import Velmora.Pages

// The page view of one location, built by the route table.
Loader {
    id: view

    property url location: "/"
    readonly property var route: RouteTable.buildPage(location)

    onRouteChanged: setSource(route.source, route.properties)
}
