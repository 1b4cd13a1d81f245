import QtQuick

// What drawing anything costs: a line of Persian text in the client's font,
// a rounded frame and a gradient on the empty window's background. Nothing
// here comes from the network or the disk but the font.
Window {
    width: 1280
    height: 760
    visible: true
    color: "#0f1218"
    title: "Drawn"

    Rectangle {
        x: 40
        y: 40
        width: 420
        height: 64
        radius: 8
        color: "#1a1f29"
        border.color: "#2a3140"
        border.width: 1

        Text {
            anchors.centerIn: parent
            color: "#e6e8ee"
            font.pixelSize: 18
            textFormat: Text.PlainText
            text: "خانه، فیلم‌ها، سریال‌ها، دسته‌بندی‌ها و ذخیره‌ها"
        }
    }

    Rectangle {
        x: 40
        y: 140
        width: 200
        height: 300
        radius: 8
        gradient: Gradient {
            GradientStop { position: 0; color: "#fb3a3a" }
            GradientStop { position: 1; color: "#3a3afb" }
        }
    }
}
