/*
 * Loads a picture by URL, keeps it decoded in picture_ and draws it as a textured, rounded mesh.
 * Setters only mark what is out of date: requestLoad() sets loadWanted_ and polishes, and
 * updatePolish() starts the load once the item has a size. Asset pictures are stored during that
 * call, while provider pictures arrive later through finishLoad(), which accepts only the response
 * held in response_. Whoever assigns picture_ then calls pictureChanged(), so that
 * updatePaintNode() builds a new texture. Fill mode and radius change only the mesh, whereas blur
 * is baked into the texture.
 */
#include "ui/pictureitem.h"

#include "core/base/applog.h"
#include "core/net/imagecache.h"
#include "core/quick/netimageprovider.h"

#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTextureMaterial>

#include <algorithm>
#include <memory>
#include <vector>

#include <cmath>

namespace velmora {

namespace {

// Packaged pictures (placeholders, fall-backs) are few and small; each is
// read once per width.
QImage assetPicture(const QString &path, int width)
{
    static QHash<QString, QImage> read;
    // The width is part of the key, as in "200 :/a.png", because the same file decoded at another
    // width is another image.
    const QString key = QString::number(width) + QLatin1Char(' ') + path;
    if (const auto it = read.constFind(key); it != read.constEnd())
        return *it;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    // The scaled size must be set before read(), so that the reader delivers the smaller image
    // itself; width 0 keeps the file's own size.
    if (width > 0 && original.isValid())
        reader.setScaledSize(decodeSizeFor(original, QSize(width, 0)));
    QImage image = reader.read();
    if (image.isNull())
        AppLog::write(QStringLiteral("picture ") + path + QStringLiteral(" failed: ") + reader.errorString());
    // A failed read is kept too, as a null image, so a missing file is tried and logged once per
    // width. Entries are never removed.
    read.insert(key, image);
    return image;
}

// Turns "qrc:/a/b.png" into ":/a/b.png", the form QImageReader opens. For other schemes the result
// is empty, which startLoad() turns into the Error status.
QString localPath(const QUrl &url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    return {};
}

} // namespace

PictureItem::PictureItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph would not call updatePaintNode().
    setFlag(ItemHasContents, true);
}

PictureItem::~PictureItem()
{
    cancelLoad();
}

void PictureItem::setSource(const QUrl &source)
{
    if (source == source_)
        return;
    source_ = source;
    emit sourceChanged();
    // The load of the former source ends here, but picture_ is left alone: the old picture stays
    // in sight until the new load stores its result.
    cancelLoad();
    if (source_.isEmpty()) {
        dropPicture();
        return;
    }
    requestLoad();
}

void PictureItem::setRequestWidth(int width)
{
    width = std::max(0, width);
    if (width == requestWidth_)
        return;
    requestWidth_ = width;
    emit requestWidthChanged();
    // With no source there is nothing to ask for again; the new width is simply used by the next
    // load.
    if (!source_.isEmpty()) {
        cancelLoad();
        requestLoad();
    }
}

void PictureItem::setRadius(double radius)
{
    // NaN equals nothing, itself included, so it would pass the comparison below on every call and
    // emit a change each time.
    if (!std::isfinite(radius) || radius < 0)
        radius = 0;
    if (radius == radius_)
        return;
    radius_ = radius;
    emit radiusChanged();
    update();
}

void PictureItem::setFillMode(FillMode mode)
{
    if (mode == fillMode_)
        return;
    fillMode_ = mode;
    emit fillModeChanged();
    update();
}

void PictureItem::setBlur(double sigma)
{
    sigma = std::isfinite(sigma) ? std::max(0.0, sigma) : 0.0;
    if (sigma == blur_)
        return;
    blur_ = sigma;
    emit blurChanged();
    // The blur is part of the texture's pixels, so a redraw alone would still show the old one.
    // Radius and fill mode need no such mark, as the mesh is rebuilt at each update.
    textureDirty_ = true;
    update();
}

void PictureItem::clear()
{
    // The order matters: dropPicture() also clears loadWanted_, so a load requested before it
    // would be lost.
    dropPicture();
    if (!source_.isEmpty())
        requestLoad();
}

void PictureItem::dropPicture()
{
    cancelLoad();
    picture_ = QImage();
    pictureChanged();
    setStatus(Null, false);
}

void PictureItem::setStatus(Status status, bool instant)
{
    if (status == status_ && instant == instant_)
        return;
    status_ = status;
    instant_ = instant;
    // Also the notify signal of `instant` and `opaque`. As `opaque` is worked out from picture_,
    // code that replaces the picture does so before it sets the status.
    emit statusChanged();
}

void PictureItem::requestLoad()
{
    loadWanted_ = true;
    polish();
}

void PictureItem::cancelLoad()
{
    loadWanted_ = false;
    if (response_) {
        QQuickImageResponse *response = response_;
        // Cleared and disconnected before cancel(), so that a response that finishes during the
        // call can no longer reach finishLoad(). It is deleted later, not here, as it may still
        // have work or events under way.
        response_ = nullptr;
        disconnect(response, nullptr, this, nullptr);
        response->cancel();
        response->deleteLater();
    }
}

void PictureItem::startLoad()
{
    loadWanted_ = false;
    if (source_.scheme() == QLatin1String("image")) {
        QQmlEngine *engine = qmlEngine(this);
        // Only asynchronous providers are accepted; a provider of another kind, or an item without
        // an engine, ends in Error.
        auto *provider =
            engine ? dynamic_cast<QQuickAsyncImageProvider *>(engine->imageProvider(source_.host())) : nullptr;
        if (!provider) {
            AppLog::write(QStringLiteral("picture ") + source_.toString()
                          + QStringLiteral(" failed: no image provider"));
            picture_ = QImage();
            pictureChanged();
            setStatus(Error, false);
            return;
        }
        const QString id = source_.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        // Height 0 leaves the height to follow from the width; an invalid size asks for the
        // picture's own size.
        const QSize requested = requestWidth_ > 0 ? QSize(requestWidth_, 0) : QSize();
        const std::optional<QString> url = NetImage::urlOfId(id);
        // Asked before the request is made, since it tells whether the picture was already decoded
        // by then. finishLoad() passes the same instant_ on with the final status.
        const bool kept =
            source_.host() == NetImage::providerId && url && NetImageProvider::hasDecoded(*url, requested);
        setStatus(Loading, kept);
        QQuickImageResponse *response = provider->requestImageResponse(id, requested);
        response_ = response;
        // With `this` as context the handler runs in the item's thread even when the response
        // finishes in another. The response is captured so that finishLoad() can tell it from a
        // newer one.
        connect(response, &QQuickImageResponse::finished, this, [this, response] { finishLoad(response); });
        return;
    }
    // A relative asset path is resolved where the source was bound (the
    // Velmora.Ui module for NetPicture's fall-back), as Image does.
    const QQmlContext *context = qmlContext(this);
    const QString path = localPath(context ? context->resolvedUrl(source_) : source_);
    const QImage image = path.isEmpty() ? QImage() : assetPicture(path, requestWidth_);
    picture_ = image;
    pictureChanged();
    setStatus(image.isNull() ? Error : Ready, true);
}

void PictureItem::finishLoad(QQuickImageResponse *response)
{
    // A response that has been replaced must not overwrite the picture of the current load.
    if (response != response_) {
        response->deleteLater();
        return;
    }
    response_ = nullptr;
    QImage image;
    if (response->errorString().isEmpty()) {
        if (QQuickTextureFactory *factory = response->textureFactory()) {
            image = factory->image();
            // The caller owns the factory; the image taken from it is what stays.
            delete factory;
        }
    }
    response->deleteLater();
    // A failure is logged by the provider; nothing of the old picture stays.
    picture_ = image;
    pictureChanged();
    setStatus(image.isNull() ? Error : Ready, instant_);
}

void PictureItem::pictureChanged()
{
    // Goes with each assignment to picture_: updatePaintNode() draws nothing while empty_ is set
    // and keeps the old texture unless textureDirty_ is.
    empty_ = picture_.isNull();
    textureDirty_ = true;
    update();
}

void PictureItem::updatePolish()
{
    // Without a size loadWanted_ stays set, and the polish from geometryChange() brings control
    // back here once there is one.
    if (loadWanted_ && width() > 0 && height() > 0)
        startLoad();
}

void PictureItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        // A blur is made for the size it is shown at.
        if (blur_ > 0)
            textureDirty_ = true;
        polish();
        update();
    }
}

void PictureItem::releaseResources()
{
    // The scene graph goes: the next node is made anew from the picture.
    textureDirty_ = true;
}

namespace {

// The node of a picture: the rounded mesh over the picture's texture, opaque
// while nothing is transparent.
class PictureNode : public QSGGeometryNode
{
public:
    PictureNode() : geometry_(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0, 0)
    {
        geometry_.setDrawingMode(QSGGeometry::DrawTriangles);
        // The node's ownership flags are not set, so geometry and materials are left to their own
        // destructors as members.
        setGeometry(&geometry_);
        setMaterial(&material_);
        setOpaqueMaterial(&opaque_);
        material_.setFiltering(QSGTexture::Linear);
        opaque_.setFiltering(QSGTexture::Linear);
    }

    void setTexture(QSGTexture *texture)
    {
        texture_.reset(texture);
        material_.setTexture(texture);
        opaque_.setTexture(texture);
        // A picture with transparency always blends.
        setOpaqueMaterial(texture && texture->hasAlphaChannel() ? nullptr : &opaque_);
        markDirty(DirtyMaterial);
    }
    QSGTexture *texture() const { return texture_.get(); }

    // The outline's fan as triangles, mapped onto `source` of the texture.
    void setShape(const QList<QPointF> &outline, const QRectF &target, const QRectF &source)
    {
        const int n = int(outline.size());
        geometry_.allocate(n + 1, n * 3);
        // In an atlas the picture takes up only a part of the texture, so coordinates from 0 to 1
        // are squeezed into that part. This is why the texture must be set before the shape.
        const QRectF sub = texture_ ? texture_->normalizedTextureSubRect() : QRectF(0, 0, 1, 1);
        const auto point = [&](const QPointF &p) {
            const double u = source.left() + (p.x() - target.left()) / target.width() * source.width();
            const double v = source.top() + (p.y() - target.top()) / target.height() * source.height();
            return QSGGeometry::TexturedPoint2D{float(p.x()), float(p.y()), float(sub.left() + u * sub.width()),
                                                float(sub.top() + v * sub.height())};
        };
        QSGGeometry::TexturedPoint2D *vertices = geometry_.vertexDataAsTexturedPoint2D();
        // Vertex 0 is the centre and the outline follows from 1. A fan around the centre covers
        // the shape without gaps because a rounded rectangle is convex.
        vertices[0] = point(target.center());
        for (int i = 0; i < n; ++i)
            vertices[i + 1] = point(outline[i]);
        quint16 *indices = geometry_.indexDataAsUShort();
        for (int i = 0; i < n; ++i) {
            indices[i * 3] = 0;
            indices[i * 3 + 1] = quint16(i + 1);
            // The remainder closes the fan: with 4 outline points the last triangle is 0, 4, 1.
            indices[i * 3 + 2] = quint16((i + 1) % n + 1);
        }
        markDirty(DirtyGeometry);
    }

private:
    QSGGeometry geometry_;
    QSGTextureMaterial material_;
    QSGOpaqueTextureMaterial opaque_;
    // The materials only point to the texture; the node owns it, and it goes when replaced or when
    // the node is deleted.
    std::unique_ptr<QSGTexture> texture_;
};

} // namespace

QSGNode *PictureItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(old);
    if (empty_ || picture_.isNull() || width() <= 0 || height() <= 0) {
        // The old node is the item's to delete when null is returned in its place.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new PictureNode;
        // A new node has no texture yet, even if the picture has not changed since the last one
        // was made.
        textureDirty_ = true;
    }
    if (textureDirty_) {
        // Small pictures share atlas textures, so that a grid of posters is
        // drawn in a few calls.
        QQuickWindow::CreateTextureOptions options = QQuickWindow::TextureCanUseAtlas;
        if (picture_.hasAlphaChannel())
            options |= QQuickWindow::TextureHasAlphaChannel;
        const QImage shown = blur_ > 0 ? blurred(picture_, size(), blur_) : picture_;
        node->setTexture(window()->createTextureFromImage(shown, options));
        textureDirty_ = false;
    }
    // The part of the item the picture covers, and the part of the picture
    // shown there (in the picture's own proportions).
    QRectF target = boundingRect();
    QRectF source(0, 0, 1, 1);
    const QSizeF size = picture_.size();
    if (fillMode_ == Contain) {
        const QSizeF fitted = size.scaled(target.size(), Qt::KeepAspectRatio);
        // A 200x100 picture in a 100x100 item is fitted to 100x50, so the target starts at y 25
        // and the rest of the item stays undrawn.
        target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    } else if (fillMode_ == Cover) {
        const QRectF crop = coverCrop(size, target.size());
        // The crop is in picture pixels and setShape() wants fractions: a crop of x 50, width 100
        // from a 200 wide picture becomes 0.25 and 0.5.
        source = QRectF(crop.x() / size.width(), crop.y() / size.height(), crop.width() / size.width(),
                        crop.height() / size.height());
    }
    node->setShape(roundedOutline(target, radius_, 8), target, source);
    return node;
}

QImage PictureItem::blurred(const QImage &picture, const QSizeF &box, double sigma)
{
    // Written as !(sigma > 0) so that NaN is turned away as well; sigma is a divisor below.
    if (picture.isNull() || box.isEmpty() || !(sigma > 0))
        return picture;
    // How many of the box's pixels one of the picture's covers, and the
    // working size at which the blur's sigma is 3 pixels.
    const double shownScale = std::max(box.width() / picture.width(), box.height() / picture.height());
    constexpr double workSigma = 3;
    // A 600x900 picture shown at 200x300 has a shown scale of 1/3. With sigma 12 the working scale
    // is 1/3 * 3 / 12 = 1/12, so 50x75 pixels are blurred, and 3 of those span 12 pixels of the
    // box.
    const double workScale = shownScale * workSigma / sigma;
    const int w = std::clamp(int(std::lround(picture.width() * workScale)), 1, 1024);
    const int h = std::clamp(int(std::lround(picture.height() * workScale)), 1, 1024);
    // Averages are taken over premultiplied colours, so that transparent pixels do not bleed their
    // colour into their neighbours.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // A separable Gaussian of 3 sigma each side, the edges held.
    const int radius = int(std::ceil(3 * workSigma));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = std::exp(-(i * i) / (2 * workSigma * workSigma));
    // The weights must add up to 1, or the blur would brighten or darken the picture.
    for (double &k : kernel)
        k /= sum;
    const auto pass = [&](const QImage &in, bool horizontal) {
        QImage out(in.size(), in.format());
        for (int y = 0; y < in.height(); ++y) {
            auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < in.width(); ++x) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = horizontal ? std::clamp(x + i, 0, in.width() - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + i, 0, in.height() - 1);
                    const QRgb p = reinterpret_cast<const QRgb *>(in.constScanLine(sy))[sx];
                    const double k = kernel[size_t(i + radius)];
                    a += k * qAlpha(p);
                    r += k * qRed(p);
                    g += k * qGreen(p);
                    b += k * qBlue(p);
                }
                target[x] = qRgba(int(std::lround(r)), int(std::lround(g)), int(std::lround(b)), int(std::lround(a)));
            }
        }
        return out;
    };
    // One pass along each axis gives the same blur as a square kernel, with 2 * 19 reads per pixel
    // instead of 19 * 19.
    image = pass(pass(image, true), false);
    // An opaque picture comes back without an alpha channel, so that its blurred form can be drawn
    // opaque too.
    return picture.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QRectF PictureItem::coverCrop(const QSizeF &size, const QSizeF &box)
{
    if (size.isEmpty() || box.isEmpty())
        return {};
    const double aspect = box.width() / box.height();
    // A picture wider than the box loses its sides, otherwise its top and bottom. For 200x100 in a
    // 100x100 box the aspect is 1, so w is 100 and the crop starts at x 50.
    if (size.width() / size.height() > aspect) {
        const double w = size.height() * aspect;
        return {(size.width() - w) / 2, 0, w, size.height()};
    }
    const double h = size.width() / aspect;
    return {0, (size.height() - h) / 2, size.width(), h};
}

QList<QPointF> PictureItem::roundedOutline(const QRectF &rect, double radius, int segments)
{
    // Beyond half the shorter side the corner arcs would overlap: radius 50 on a 100x40 rectangle
    // becomes 20.
    const double r = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0 || segments < 1)
        return {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    // Corner centres and the angle each arc starts at, clockwise from the
    // top-left corner (y grows downwards).
    const struct
    {
        QPointF centre;
        double start;
    } corners[] = {
        {{rect.left() + r, rect.top() + r}, M_PI},
        {{rect.right() - r, rect.top() + r}, 1.5 * M_PI},
        {{rect.right() - r, rect.bottom() - r}, 0},
        {{rect.left() + r, rect.bottom() - r}, 0.5 * M_PI},
    };
    QList<QPointF> points;
    points.reserve(4 * (segments + 1));
    for (const auto &corner : corners) {
        for (int i = 0; i <= segments; ++i) {
            // Each arc turns a quarter, both ends included: the top-left one goes from the left
            // edge (pi) to the top edge (1.5 pi). The straight sides are the gaps between one
            // arc's last point and the next one's first, so 8 segments give 36 points.
            const double a = corner.start + 0.5 * M_PI * i / segments;
            points.append(corner.centre + QPointF(r * std::cos(a), r * std::sin(a)));
        }
    }
    return points;
}

} // namespace velmora
