#include "ui/pictureitem.h"

#include "core/base/applog.h"
#include "core/net/imagecache.h"
#include "core/quick/netimageprovider.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace velmora {

namespace {

// Packaged pictures (placeholders, fall-backs) are few and small; each is
// read once per width.
QImage assetPicture(const QString &path, int width)
{
    static QHash<QString, QImage> read;
    const QString key = QString::number(width) + QLatin1Char(' ') + path;
    if (const auto it = read.constFind(key); it != read.constEnd())
        return *it;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (width > 0 && original.isValid())
        reader.setScaledSize(decodeSizeFor(original, QSize(width, 0)));
    QImage image = reader.read();
    if (image.isNull())
        AppLog::write(QStringLiteral("picture ") + path + QStringLiteral(" failed: ") + reader.errorString());
    read.insert(key, image);
    return image;
}

QString localPath(const QUrl &url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    return {};
}

} // namespace

PictureItem::PictureItem(QQuickItem *parent)
    : QQuickItem(parent)
{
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
    cancelLoad();
    if (source_.isEmpty()) {
        clear();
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
    if (!source_.isEmpty()) {
        cancelLoad();
        requestLoad();
    }
}

void PictureItem::setRadius(double radius)
{
    if (!std::isfinite(radius) || radius < 0)
        radius = 0;
    if (radius == radius_)
        return;
    radius_ = radius;
    emit radiusChanged();
    polish();
}

void PictureItem::setFillMode(FillMode mode)
{
    if (mode == fillMode_)
        return;
    fillMode_ = mode;
    emit fillModeChanged();
    polish();
}

void PictureItem::clear()
{
    cancelLoad();
    picture_ = QImage();
    shaped_ = QImage();
    shapedFor_ = {};
    textureDirty_ = true;
    empty_ = true;
    setStatus(Null, false);
    update();
}

void PictureItem::setStatus(Status status, bool instant)
{
    if (status == status_ && instant == instant_)
        return;
    status_ = status;
    instant_ = instant;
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
        auto *provider = engine ? dynamic_cast<QQuickAsyncImageProvider *>(engine->imageProvider(source_.host()))
                                : nullptr;
        if (!provider) {
            AppLog::write(QStringLiteral("picture ") + source_.toString() + QStringLiteral(" failed: no image provider"));
            picture_ = QImage();
            empty_ = true;
            textureDirty_ = true;
            update();
            setStatus(Error, false);
            return;
        }
        const QString id = source_.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        const QSize requested = requestWidth_ > 0 ? QSize(requestWidth_, 0) : QSize();
        const std::optional<QString> url = NetImage::urlOfId(id);
        const bool kept = source_.host() == NetImage::providerId && url && NetImageProvider::hasDecoded(*url, requested);
        setStatus(Loading, kept);
        QQuickImageResponse *response = provider->requestImageResponse(id, requested);
        response_ = response;
        connect(response, &QQuickImageResponse::finished, this, [this, response] { finishLoad(response); });
        return;
    }
    // A relative asset path is resolved where the source was bound (the
    // Velmora.Ui module for NetPicture's fall-back), as Image does.
    const QQmlContext *context = qmlContext(this);
    const QString path = localPath(context ? context->resolvedUrl(source_) : source_);
    const QImage image = path.isEmpty() ? QImage() : assetPicture(path, requestWidth_);
    picture_ = image;
    empty_ = image.isNull();
    reshape();
    setStatus(image.isNull() ? Error : Ready, true);
}

void PictureItem::finishLoad(QQuickImageResponse *response)
{
    if (response != response_) {
        response->deleteLater();
        return;
    }
    response_ = nullptr;
    QImage image;
    if (response->errorString().isEmpty()) {
        if (QQuickTextureFactory *factory = response->textureFactory()) {
            image = factory->image();
            delete factory;
        }
    }
    response->deleteLater();
    // A failure is logged by the provider; nothing of the old picture stays.
    picture_ = image;
    empty_ = image.isNull();
    reshape();
    setStatus(image.isNull() ? Error : Ready, instant_);
}

void PictureItem::reshape()
{
    shaped_ = shaped(picture_, size(), radius_, fillMode_);
    shapedFor_ = size();
    textureDirty_ = true;
    update();
}

void PictureItem::updatePolish()
{
    if (loadWanted_ && width() > 0 && height() > 0)
        startLoad();
    if (!picture_.isNull() && size() != shapedFor_)
        reshape();
}

void PictureItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        shapedFor_ = {};
        polish();
    }
}

void PictureItem::releaseResources()
{
    // The scene graph goes: the next node is made anew from the picture.
    textureDirty_ = true;
}

QSGNode *PictureItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (empty_ || picture_.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        textureDirty_ = true;
    }
    if (textureDirty_) {
        if (shaped_.isNull())
            shaped_ = shaped(picture_, size(), radius_, fillMode_);
        if (shaped_.isNull()) {
            delete node;
            return nullptr;
        }
        QQuickWindow::CreateTextureOptions options;
        if (shaped_.hasAlphaChannel())
            options |= QQuickWindow::TextureHasAlphaChannel;
        node->setTexture(window()->createTextureFromImage(shaped_, options));
        node->setSourceRect(QRectF(QPointF(0, 0), shaped_.size()));
        shaped_ = QImage();
        textureDirty_ = false;
    }
    QRectF target = boundingRect();
    if (fillMode_ == Contain) {
        const QSizeF fitted = QSizeF(picture_.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    node->setRect(target);
    return node;
}

QRectF PictureItem::coverCrop(const QSizeF &size, const QSizeF &box)
{
    if (size.isEmpty() || box.isEmpty())
        return {};
    const double aspect = box.width() / box.height();
    if (size.width() / size.height() > aspect) {
        const double w = size.height() * aspect;
        return {(size.width() - w) / 2, 0, w, size.height()};
    }
    const double h = size.width() / aspect;
    return {0, (size.height() - h) / 2, size.width(), h};
}

QImage PictureItem::shaped(const QImage &picture, const QSizeF &box, double radius, FillMode mode)
{
    if (picture.isNull() || box.isEmpty())
        return {};
    QRect area = picture.rect();
    if (mode == Cover) {
        area = coverCrop(picture.size(), box).toAlignedRect().intersected(picture.rect());
        if (area.isEmpty())
            return {};
    }
    // Item pixels per picture pixel, across and down.
    double sx = box.width() / area.width();
    double sy = box.height() / area.height();
    if (mode == Contain)
        sx = sy = std::min(sx, sy);
    if (!(radius > 0))
        return area == picture.rect() ? picture : picture.copy(area);
    QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QBrush brush(picture);
    brush.setTransform(QTransform::fromTranslate(-area.x(), -area.y()));
    painter.setBrush(brush);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), area.size()), radius / sx, radius / sy);
    painter.end();
    return out;
}

} // namespace velmora
