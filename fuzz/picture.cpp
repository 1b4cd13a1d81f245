// Pictures as image answers bring them: whether the bytes run to their
// format's end, for the bytes and for every cut of them.
#include "fuzzsupport.h"

#include "core/net/imagecache.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    (void)isWholePicture(bytes);
    // The same picture with its end cut off, as a broken answer brings it.
    for (qsizetype cut = 1; cut <= 16 && cut < bytes.size(); ++cut)
        (void)isWholePicture(bytes.chopped(cut));
    return 0;
}
