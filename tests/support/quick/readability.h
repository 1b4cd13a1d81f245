#pragma once

#include <QStringList>

class QQuickItem;

namespace velmora::testing {

// Every text (Text or TextEdit) and icon shown under `root` that falls below
// its contrast over what the window draws behind it: 4.5:1, 3:1 for large
// text (24 px, or 18.66 px bold) and for icons (a Text with a glyph). Each is
// hidden in turn (its opacity set to 0 and back), the window grabbed, and its
// ink colour (with its opacity) weighed against every pixel of its box. One
// line a failure ("name \"text\": ratio < needed"), empty when all read.
QStringList unreadableTexts(QQuickItem *root);

} // namespace velmora::testing
