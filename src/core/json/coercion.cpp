/*
 * Parses server JSON and reads its loosely typed values as plain texts, numbers and flags. The
 * parsers check the nesting before the JSON library sees the bytes, and report failure as a
 * discarded value. The readers switch on the value's type; numbers and flags held in texts pass
 * through ecmaTrim() first, then integer() tries readInteger() before readDouble(), while number()
 * uses readDouble() alone. field() yields a shared null for anything it cannot find, so its result
 * can go straight into a reader. decodeEntities() works separately, on finished text.
 */
#include "core/json/coercion.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace velmora {

// Counts open brackets in one pass without recursion, skipping those inside strings. With a limit
// of 2, "[[[" is refused at its third bracket. Bytes of multi-byte UTF-8 characters are never
// ASCII, so they cannot be taken for quotes or brackets.
bool nestsTooDeep(const QByteArray &bytes, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char ch : bytes) {
        if (inString) {
            // A backslash covers exactly one following byte, so an escaped quote does not end the
            // string but a quote after two backslashes does.
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > limit)
                return true;
        } else if (ch == ']' || ch == '}') {
            // Surplus closing brackets can take the depth below zero; refusing such text is left
            // to the parser.
            --depth;
        }
    }
    return false;
}

Json parseJsonLenient(const QByteArray &bytes)
{
    // The parser also returns a discarded value on a syntax error when exceptions are off, so
    // callers have one failure to test for.
    if (nestsTooDeep(bytes))
        return Json(Json::value_t::discarded);
    // Round-tripping through QString replaces malformed UTF-8 with U+FFFD.
    const QByteArray clean = QString::fromUtf8(bytes).toUtf8();
    return Json::parse(clean.constBegin(), clean.constEnd(), nullptr, false);
}

// Malformed UTF-8 is not repaired here, so it makes the parse fail and the result is discarded.
Json parseJsonStrict(const QByteArray &bytes)
{
    if (nestsTooDeep(bytes))
        return Json(Json::value_t::discarded);
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

QByteArray dumpJson(const Json &value)
{
    // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
    // The indent of -1 gives compact output on one line.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

bool isEcmaSpace(char32_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    // Covers the spaces U+2000 to U+200A. U+200C lies outside, so trimming keeps a zero-width
    // non-joiner at the edge of a text.
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

QString ecmaTrim(const QString &s)
{
    // Every ECMAScript space is in the Basic Multilingual Plane, so UTF-16 units suffice.
    qsizetype b = 0, e = s.size();
    // For a text of nothing but spaces b reaches e here, the second loop does not run and the
    // result is empty.
    while (b < e && isEcmaSpace(s.at(b).unicode()))
        ++b;
    while (e > b && isEcmaSpace(s.at(e - 1).unicode()))
        --e;
    return s.mid(b, e - b);
}

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Zero needs its own case, as the exponent branch below would turn it into "0e+0". signbit()
    // is needed because -0.0 compares equal to 0.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits in scientific form, e.g. "1.2345e+02".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    if (negative)
        sci.erase(0, 1);
    // Splits the scientific form into bare digits and a power of ten: "1.2345e+02" gives "12345"
    // and 2. The branches below only place the point.
    const auto ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());

    std::string out;
    const double magnitude = std::fabs(value);
    // 1.5e-7 has the digits "15" and exponent -7 and becomes "1.5e-7"; 1e21 has a single digit, so
    // it gets no point and becomes "1e+21".
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        // For 0.00012 the digits are "12" and the exponent is -4, so three zeros follow the point.
        out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else if (size_t(exponent) + 1 >= digits.size()) {
        // Whole values are padded with zeros: 1500 has the digits "15" and exponent 3, needs four
        // places and becomes "1500.0".
        out = digits + std::string(size_t(exponent) + 1 - digits.size(), '0') + ".0";
    } else {
        // The point falls inside the digits: "12345" with exponent 2 becomes "123.45".
        out = digits.substr(0, size_t(exponent) + 1) + '.' + digits.substr(size_t(exponent) + 1);
    }
    if (negative)
        out.insert(0, 1, '-');
    return QString::fromLatin1(out.c_str());
}

std::optional<QString> str(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string: return fromStd(value.get_ref<const std::string &>());
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::number_float: return doubleText(value.get<double>());
    case Json::value_t::boolean:
        if (value.get<bool>())
            return QStringLiteral("true");
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<QString> text(const Json &value)
{
    auto s = str(value);
    if (!s)
        return std::nullopt;
    for (QChar c : *s)
        if (!isEcmaSpace(c.unicode()))
            return s;
    return std::nullopt;
}

std::optional<QString> nonEmpty(const Json &value)
{
    auto s = str(value);
    if (s && !s->isEmpty())
        return s;
    return std::nullopt;
}

namespace {

// Decimal floating-point syntax: digits with an optional point and exponent,
// or the words for not-a-number and the infinities.
std::optional<double> readDouble(const QString &trimmed)
{
    // Characters outside Latin-1 may be dropped or turned into '?'. The length test catches the
    // first case and the syntax checks the second, so digits of other scripts read as absent.
    QByteArray t = trimmed.toLatin1();
    if (t.isEmpty() || trimmed.size() != t.size())
        return std::nullopt;
    bool negative = false;
    const char *p = t.constData();
    const char *end = p + t.size();
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const std::string_view rest(p, size_t(end - p));
    if (rest == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (rest == "Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // Only [digits][.digits][e[+-]digits] with at least one mantissa digit.
    const char *q = p;
    // Set by a digit on either side of the point, so "5." and ".5" pass while "." alone does not.
    bool mantissa = false;
    while (q < end && *q >= '0' && *q <= '9') {
        ++q;
        mantissa = true;
    }
    if (q < end && *q == '.') {
        ++q;
        while (q < end && *q >= '0' && *q <= '9') {
            ++q;
            mantissa = true;
        }
    }
    if (!mantissa)
        return std::nullopt;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char *expStart = q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        // An exponent sign or letter without digits, as in "1e" or "1e+", makes the whole text
        // invalid.
        if (q == expStart)
            return std::nullopt;
    }
    if (q != end)
        return std::nullopt;
    double v = 0;
    // from_chars takes neither a leading '+' nor a bare trailing point, so
    // feed it a normalised copy.
    std::string s(p, size_t(end - p));
    if (s.front() == '.')
        s.insert(0, 1, '0');
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow reads as an infinity, underflow as zero, as a parser of decimal text does.
        const auto ePos = s.find_first_of("eE");
        // A minus after the exponent letter tells the two range errors apart: "1e-400" gives 0 and
        // "1e400" an infinity.
        const bool tiny = ePos != std::string::npos && s.find('-', ePos) != std::string::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    // The sign is applied last, so "-0" keeps its negative zero and "-1e400" becomes negative
    // infinity.
    return negative ? -v : v;
}

std::optional<qint64> truncated(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The range test must precede the cast,
    // which is undefined for a value that does not fit; -2^63 itself fits and is let through.
    const double t = std::trunc(v);
    // Doubles at or beyond 2^63 do not fit.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        return std::nullopt;
    return qint64(t);
}

std::optional<qint64> readInteger(const QString &trimmed)
{
    const QByteArray t = trimmed.toLatin1();
    if (t.isEmpty() || trimmed.size() != t.size())
        return std::nullopt;
    const char *p = t.constData();
    const char *end = p + t.size();
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int base = 10;
    // Hexadecimal needs a digit after the prefix and may carry a sign: "-0x10" gives -16. A bare
    // "0x" stays decimal and fails at the 'x'.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p == end)
        return std::nullopt;
    // Parse the magnitude unsigned so that the most negative value fits.
    quint64 magnitude = 0;
    const auto r = std::from_chars(p, end, magnitude, base);
    // The whole text must be used up, so "12abc" is refused. So is a second minus, which
    // from_chars does not accept for an unsigned target.
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    if (negative) {
        // The negative range reaches one further than the positive one, so a magnitude of exactly
        // 2^63 is still allowed.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        // Subtracting in unsigned arithmetic wraps without overflow: 5 becomes 2^64 - 5, which
        // converts to -5. Negating a signed 2^63 would not be possible.
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(magnitude);
}

} // namespace

std::optional<qint64> integer(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer: return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<quint64>();
        // The JSON parser stores non-negative integers as unsigned, so ordinary positive numbers
        // come this way and only those above the signed maximum are refused.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case Json::value_t::number_float: return truncated(value.get<double>());
    case Json::value_t::string: {
        const QString t = ecmaTrim(fromStd(value.get_ref<const std::string &>()));
        // The exact reader goes first because a double holds only 53 bits: "9007199254740993"
        // would otherwise end in 2. Texts such as "12.7" or "1e3" fall through to the double
        // reader and give 12 and 1000.
        if (auto i = readInteger(t))
            return i;
        if (auto d = readDouble(t))
            return truncated(*d);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Differs from integer() on texts: "0x10" is absent here, while "NaN" and "Infinity" do give a
// value, so a caller that needs a finite number must test for it. Integers beyond 2^53 may be
// rounded.
std::optional<double> number(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return readDouble(ecmaTrim(fromStd(value.get_ref<const std::string &>())));
    default: return std::nullopt;
    }
}

bool boolean(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.get<double>() != 0;
    case Json::value_t::string: {
        const QString t = ecmaTrim(fromStd(value.get_ref<const std::string &>())).toLower();
        // Only a blank text, "0" and "false" in any letter case are false; other texts, even "no"
        // or "0.0", are true.
        return !(t.isEmpty() || t == u"0" || t == u"false");
    }
    default: return false;
    }
}

const Json *obj(const Json &value)
{
    return value.is_object() ? &value : nullptr;
}

// The pointers refer into value, so they are valid only while it lives unchanged. Elements that
// are not objects are skipped, so positions may differ from those in the list.
std::vector<const Json *> objList(const Json &value)
{
    std::vector<const Json *> out;
    if (value.is_array() || value.is_object()) {
        out.reserve(value.size());
        for (const Json &element : value)
            if (element.is_object())
                out.push_back(&element);
    }
    return out;
}

const Json &field(const Json &object, std::string_view key)
{
    // Static because the function returns a reference; a local null would be gone by the time the
    // caller reads it.
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    // Both arms are const Json lvalues, so the result refers to the stored value and no temporary
    // copy is made.
    return it == object.end() ? null : *it;
}

// Goes through the text once and never rescans what it has written, so "&amp;lt;" becomes "&lt;"
// and not "<".
QString decodeEntities(const QString &input)
{
    if (!input.contains(u'&'))
        return input;

    static const std::pair<QStringView, QStringView> named[] = {
        {u"amp", u"&"},  {u"quot", u"\""},       {u"apos", u"'"},       {u"lt", u"<"},         {u"gt", u">"},
        {u"nbsp", u" "}, {u"hellip", u"\u2026"}, {u"ndash", u"\u2013"}, {u"mdash", u"\u2014"},
    };
    auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    auto isHex = [&](QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };

    QString out;
    out.reserve(input.size());
    const qsizetype n = input.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = input.at(i);
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        // Find the longest well-formed reference starting here.
        qsizetype j = i + 1;
        enum { None, Hex, Dec, Name } kind = None;
        if (j < n && input.at(j) == u'#') {
            ++j;
            if (j < n && (input.at(j) == u'x' || input.at(j) == u'X')) {
                ++j;
                const qsizetype start = j;
                while (j < n && isHex(input.at(j)))
                    ++j;
                if (j > start)
                    kind = Hex;
            } else {
                const qsizetype start = j;
                while (j < n && isDigit(input.at(j)))
                    ++j;
                if (j > start)
                    kind = Dec;
            }
        } else {
            const qsizetype start = j;
            // Names consist of ASCII letters only, so a reference such as "&frac12;" stops at the
            // digit and stays as it is.
            while (j < n && isAsciiLetter(input.at(j)))
                ++j;
            if (j > start)
                kind = Name;
        }
        // Only the ampersand is copied and the scan resumes right after it, so a reference that
        // follows is still found: "&&lt;" gives "&<".
        if (kind == None || j >= n || input.at(j) != u';') {
            out += c;
            ++i;
            continue;
        }
        const QStringView whole = QStringView(input).mid(i, j + 1 - i);
        bool replaced = false;
        if (kind == Name) {
            const QStringView name = whole.mid(1, whole.size() - 2);
            for (const auto &[key, value] : named) {
                if (key == name) {
                    out += value;
                    replaced = true;
                    break;
                }
            }
        } else {
            // Cuts off the marks around the digits: "&#x2014;" has 8 characters and leaves 4 from
            // position 3, "&#8211;" has 7 and leaves 4 from position 2.
            const QStringView digits = kind == Hex ? whole.mid(3, whole.size() - 4) : whole.mid(2, whole.size() - 3);
            bool ok = false;
            const qint64 code = digits.toLongLong(&ok, kind == Hex ? 16 : 10);
            // Digits too long for 64 bits clear ok, and codes above the last Unicode code point
            // are refused; both leave the reference unreplaced.
            if (ok && code >= 0 && code <= 0x10FFFF) {
                const char32_t cp = char32_t(code);
                // Going through UCS-4 yields a surrogate pair for code points above U+FFFF, which
                // a single QChar cannot hold.
                out += QString::fromUcs4(&cp, 1);
                replaced = true;
            }
        }
        // A well-formed reference that cannot be decoded, such as the unlisted "&copy;", is kept
        // word for word.
        if (!replaced)
            out += whole;
        i = j + 1;
    }
    return out;
}

} // namespace velmora
