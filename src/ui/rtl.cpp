#include "ui/rtl.h"

namespace velmora {

QString rtlText(const QString &text)
{
    constexpr QChar mark(0x200F);
    if (text.isEmpty() || text.front() == mark)
        return text;
    return mark + text;
}

QString ltrIsolated(const QString &text)
{
    constexpr QChar isolate(0x2066);
    constexpr QChar popIsolate(0x2069);
    return text.isEmpty() ? text : isolate + text + popIsolate;
}

} // namespace velmora
