/*
 * Encrypts a string for the current Windows user through DPAPI and stores it as text, protectedTag
 * followed by the Base64 of the encrypted bytes. unprotectForUser takes the same steps backwards
 * and returns no value at the first one that fails.
 */
#include "win32api.h"

#include <windows.h>
#include <dpapi.h>

#include <cstring>

namespace velmora::win32 {

namespace {

// Takes over a buffer that the API allocated: the bytes are copied out first, then wiped and
// released, so a blob may be passed here only once.
std::string takeBlob(DATA_BLOB &blob)
{
    std::string out(reinterpret_cast<const char *>(blob.pbData), blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return out;
}

} // namespace

std::optional<std::string> protectForUser(const std::string &plain)
{
    // The API wants a non-const pointer, so it works on a copy. The copy is wiped before the
    // result is checked, so a failed call leaves no plain text in it either.
    std::string copy = plain;
    DATA_BLOB in{DWORD(copy.size()), reinterpret_cast<BYTE *>(copy.data())};
    DATA_BLOB out{0, nullptr};
    const BOOL ok = CryptProtectData(&in, L"Velmora", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    SecureZeroMemory(copy.data(), copy.size());
    if (!ok)
        return std::nullopt;
    return std::string(protectedTag) + base64Encode(takeBlob(out));
}

std::optional<std::string> unprotectForUser(const std::string &tagged)
{
    const size_t tagLength = std::strlen(protectedTag);
    if (tagged.compare(0, tagLength, protectedTag) != 0)
        return std::nullopt;
    auto bytes = base64Decode(tagged.substr(tagLength));
    if (!bytes || bytes->empty())
        return std::nullopt;
    DATA_BLOB in{DWORD(bytes->size()), reinterpret_cast<BYTE *>(bytes->data())};
    DATA_BLOB out{0, nullptr};
    // With UI forbidden the call fails instead of showing a prompt.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return takeBlob(out);
}

} // namespace velmora::win32
