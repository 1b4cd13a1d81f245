#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQuickImageResponse;

namespace velmora {

// A picture by URL, drawn to fill the item with rounded corners. Pictures of
// the image provider ("image://netimage/…") are asked for asynchronously at
// `requestWidth` device pixels (0: their own size) and decoded off the UI
// thread; packaged assets ("qrc:…", files) are read at once. The picture is
// drawn as a mesh of the rounded shape over the decoded picture's texture
// (cropped through the texture coordinates), so no layer, clip or copy of
// the picture is needed, and a picture without transparency is drawn
// opaque. The rounded edge is not smoothed: a frame's border covers it.
//
// Loading starts once the item has a size. The shown picture stays until the
// next one is ready (clear() drops it at once, as a recycled cell does).
class PictureItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int requestWidth READ requestWidth WRITE setRequestWidth NOTIFY requestWidthChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // The picture was ready when it was asked for (kept decoded, or an
    // asset): it shows without fading in.
    Q_PROPERTY(bool instant READ instant NOTIFY statusChanged)
    // The picture shown fills the whole item and has no transparency.
    Q_PROPERTY(bool opaque READ opaque NOTIFY statusChanged)
    // A Gaussian blur of the shown picture, its sigma in the item's pixels
    // (0: none).
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY blurChanged)

public:
    enum FillMode {
        Cover, // fills the item, cropped at the centre
        Contain, // inside the item, centred
        Stretch
    };
    Q_ENUM(FillMode)
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit PictureItem(QQuickItem *parent = nullptr);
    ~PictureItem() override;

    QUrl source() const { return source_; }
    void setSource(const QUrl &source);
    int requestWidth() const { return requestWidth_; }
    void setRequestWidth(int width);
    double radius() const { return radius_; }
    void setRadius(double radius);
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode);
    double blur() const { return blur_; }
    void setBlur(double sigma);
    Status status() const { return status_; }
    bool instant() const { return instant_; }
    bool opaque() const { return !picture_.isNull() && !picture_.hasAlphaChannel() && fillMode_ != Contain; }

    // Drops the shown picture (and any load) at once, and loads the source
    // anew: a recycled cell may have been given its next source before it
    // dropped its old picture, or the same source again.
    Q_INVOKABLE void clear();

    // The part of a picture of `size` that a Cover item of `box` shows.
    static QRectF coverCrop(const QSizeF &size, const QSizeF &box);
    // The outline of a rectangle with corners of `radius` (held to half the
    // shorter side), clockwise from the top-left corner's arc, `segments`
    // steps per corner.
    static QList<QPointF> roundedOutline(const QRectF &rect, double radius, int segments);
    // The picture as a Cover item of `box` shows it blurred with `sigma`
    // (in the box's pixels): the whole picture, in its own proportions, at
    // a resolution where the blur spans a few pixels.
    static QImage blurred(const QImage &picture, const QSizeF &box, double sigma);

signals:
    void sourceChanged();
    void requestWidthChanged();
    void radiusChanged();
    void fillModeChanged();
    void statusChanged();
    void blurChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void releaseResources() override;

private:
    void requestLoad();
    void startLoad();
    void dropPicture();
    void cancelLoad();
    void finishLoad(QQuickImageResponse *response);
    void setStatus(Status status, bool instant);
    void pictureChanged();

    QUrl source_;
    int requestWidth_ = 0;
    double radius_ = 0;
    FillMode fillMode_ = Cover;
    double blur_ = 0;
    Status status_ = Null;
    bool instant_ = false;

    bool loadWanted_ = false;
    QPointer<QQuickImageResponse> response_;
    QImage picture_; // the decoded picture shown
    bool textureDirty_ = false;
    bool empty_ = true;
};

} // namespace velmora
