#pragma once

#include <QQuickAsyncImageProvider>

namespace velmora {

// Serves "image://netimage/<id>" (see NetImage::source): the bytes come from
// the image cache on the UI thread, and are decoded on the thread pool at
// the size the view asks for. A failure is logged once per view as
// "image <url> failed: <error>" and ends in the view's error state.
class NetImageProvider : public QQuickAsyncImageProvider
{
public:
    // The first provider also tunes the C allocator for decoding (see there).
    NetImageProvider();

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // Pictures decoded at a view's size are kept in memory up to this many
    // bytes (least recently used first out) and served again at once: a few
    // screens of posters (32 MiB), so that scrolling back is quick while
    // scrolling on through a long grid does not pile pictures up.
    static qint64 decodedBudget;
    static void clearDecoded();
    // Whether a picture is kept decoded for a view that asks for that size,
    // so that it is served at once.
    static bool hasDecoded(const QString &url, const QSize &requestedSize);
};

// The size a picture of `original` is decoded at for a view that asks for
// `requested`: a zero side follows the other keeping the aspect ratio, both
// sides fit the picture inside, and a picture is never enlarged.
QSize decodeSizeFor(const QSize &original, const QSize &requested);

} // namespace velmora
