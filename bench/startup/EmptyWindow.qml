import QtQuick

Window {
    width: 1280
    height: 760
    visible: true
    color: "#0f1218"
    title: "Empty"
}
