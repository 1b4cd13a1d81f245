#include "ui/rtl.h"

namespace velmora {

QString rtlText(const QString &text)
{
    constexpr QChar mark(0x200F);
    if (text.isEmpty() || text.front() == mark)
        return text;
    return mark + text;
}

} // namespace velmora
