/*
 * Converts between UTF-8 and UTF-16, and between bytes and padded base64. The UTF conversions
 * measure first and then convert into a string of that size, while the base64 pair works in groups
 * of three bytes and four characters. Only decoding can report bad input, as an absent result.
 */
#include "win32api.h"

#include <windows.h>

namespace velmora::win32 {

std::wstring widen(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    // The explicit length means no NUL is counted or written, and embedded NULs survive. Flags of
    // 0 replace malformed UTF-8 instead of failing.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring &utf16)
{
    if (utf16.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

namespace {
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64Encode(const std::string &bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form 24 bits, read back as four 6-bit indexes: "Man" gives 19, 22, 5 and 46,
        // hence "TWFu".
        const unsigned v =
            (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left over fills two characters ("M" gives "TQ=="), and two fill three ("Ma" gives
    // "TWE=").
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(const std::string &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        int padding = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int d;
            // Padding is accepted only in the last two places of the last group; after one '=' the
            // rest must be '=' too.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                d = 0;
                ++padding;
            } else if (padding) {
                return std::nullopt;
            } else {
                const char *at = c ? std::char_traits<char>::find(alphabet, 64, c) : nullptr;
                if (!at)
                    return std::nullopt;
                d = int(at - alphabet);
            }
            v = v << 6 | unsigned(d);
        }
        // Each '=' added six zero bits and drops one output byte: "TQ==" makes v 0x4D0000 and
        // yields just "M".
        out += char(v >> 16);
        if (padding < 2)
            out += char((v >> 8) & 255);
        if (padding < 1)
            out += char(v & 255);
    }
    return out;
}

} // namespace velmora::win32
