import QtQuick
import Velmora.Ui

// The busy indicator: an orange arc turning on a track in borderStrong.
Item {
    id: spinner

    // The colour set the control paints with; a view that must keep one set
    // whatever the theme passes Theme.darkColors.
    property appColors colors: Theme.colors

    property real size: 34
    property real stroke: 3
    property color color: colors.orangeText
    property color trackColor: colors.borderStrong

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    onColorChanged: canvas.requestPaint()
    onTrackColorChanged: canvas.requestPaint()
    onStrokeChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = (Math.min(width, height) - spinner.stroke) / 2
            if (r <= 0)
                return
            ctx.lineWidth = spinner.stroke
            if (spinner.trackColor.a > 0) {
                ctx.strokeStyle = spinner.trackColor
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
                ctx.stroke()
            }
            ctx.strokeStyle = spinner.color
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, Math.PI / 4)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
