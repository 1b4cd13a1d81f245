// Inbox items as the service sends them, and the markup taken out of their
// texts, checked against the plain pattern on short texts.
#include "fuzzsupport.h"

#include "core/json/coercion.h"
#include "state/notificationsstore.h"

#include <QRegularExpression>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json value = parseJsonLenient(fuzzing::bytesOf(data, size));
    if (!value.is_discarded()) {
        (void)AppNotification::fromJson(value);
        for (const Json *item : objList(field(value, "items")))
            (void)AppNotification::fromJson(*item);
        (void)integer(field(value, "unread_count"));
        for (const Json *item : objList(value))
            (void)AppNotification::fromJson(*item);
    }

    const QString text = fuzzing::textOf(data, size);
    const QString content = AppNotification::fromJson(Json{{"content", toStd(text)}}).content;
    if (text.size() <= 1024) {
        static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
        QString expected = text;
        expected.remove(tags);
        if (content != expected)
            fuzzing::fail("the markup is taken out otherwise than by the pattern");
    }
    return 0;
}
