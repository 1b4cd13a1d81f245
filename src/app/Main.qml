import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1280
    height: 760
    visible: true
    title: "Velmora"
    color: "#0F1218"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
}
