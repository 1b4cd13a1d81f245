import QtQuick

// A page that stands in for a built one in the route table's tests.
Item {
    objectName: "builtReelsPage"
}
