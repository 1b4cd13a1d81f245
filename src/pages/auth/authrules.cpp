/*
 * Stateless text functions that turn typed sign-in input into ASCII digits or codes and test its
 * form.
 */
#include "pages/auth/authrules.h"

#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"

#include <algorithm>

namespace velmora {

QString normalizeDigits(const QString &text)
{
    return latinDigits(ecmaTrim(text));
}

bool isMobileNumber(const QString &text)
{
    // Persian digits fail this test, so the text has to go through normalizeDigits() first for
    // them to count.
    if (text.size() != 11 || !text.startsWith(QLatin1String("09")))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString quickLoginCode(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            out.append(c.toUpper());
    }
    return out;
}

QString codeInputText(const QString &text, int length)
{
    QString out;
    for (QChar c : latinDigits(text)) {
        if (out.size() >= length)
            break;
        if (c >= u'0' && c <= u'9')
            out.append(c);
    }
    return out;
}

int codeInputMarkedBox(int textLength, int length)
{
    // With length 4, a textLength of 2 marks box 2, counted from 0, and 4 marks box 3. The inner
    // max keeps the upper bound at 0 or above, as std::clamp needs bounds in order.
    return std::clamp(textLength, 0, std::max(0, length - 1));
}

} // namespace velmora
