/*
 * Reads single registry values and turns them into typed results. A Key opens one registry key for
 * the length of a scope, its value() fetches and decodes one value, and the free functions choose
 * the key and value names and check the kind. Failures end as an absent optional or an untouched
 * default, so callers see no error codes. Nothing is cached: a call opens its key anew and sees
 * the current contents.
 */
#include "win32api.h"

#include <windows.h>

namespace velmora::win32 {

namespace {

HKEY rootOf(Hive hive)
{
    switch (hive) {
    case Hive::CurrentUser: return HKEY_CURRENT_USER;
    case Hive::LocalMachine: return HKEY_LOCAL_MACHINE;
    case Hive::ClassesRoot: return HKEY_CLASSES_ROOT;
    }
    return HKEY_CURRENT_USER;
}

// A key opened read-only, closed when it goes.
class Key
{
public:
    Key(Hive hive, const std::wstring &path)
    {
        // The 64-bit view keeps a 32-bit build from being redirected to WOW6432Node, which holds
        // its own copy of much of HKLM\SOFTWARE.
        if (RegOpenKeyExW(rootOf(hive), path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~Key()
    {
        if (key_)
            RegCloseKey(key_);
    }
    // A copy would close the same handle twice.
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    explicit operator bool() const { return key_ != nullptr; }

    std::optional<RegistryValue> value(const std::wstring &name) const
    {
        if (!key_)
            return std::nullopt;
        std::vector<BYTE> data(256);
        // The value can grow between two calls, so a larger buffer is no guarantee and the read is
        // tried up to four times. A value of 600 bytes does not fit the first 256, gets a buffer
        // of 602 and is read on the second attempt.
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD type = 0;
            DWORD size = DWORD(data.size());
            const LSTATUS status = RegQueryValueExW(key_, name.c_str(), nullptr, &type, data.data(), &size);
            if (status == ERROR_MORE_DATA) {
                data.resize(size_t(size) + sizeof(wchar_t));
                continue;
            }
            if (status != ERROR_SUCCESS)
                return std::nullopt;
            RegistryValue v;
            switch (type) {
            case REG_DWORD:
                // The registry does not check a stored size against its type, so a value too short
                // for a DWORD is refused rather than filled up with leftover buffer bytes.
                if (size < sizeof(DWORD))
                    return std::nullopt;
                v.kind = RegistryValue::Kind::Number;
                v.number = *reinterpret_cast<const DWORD *>(data.data());
                return v;
            case REG_QWORD:
                if (size < sizeof(std::uint64_t))
                    return std::nullopt;
                v.kind = RegistryValue::Kind::Number;
                v.number = *reinterpret_cast<const std::uint64_t *>(data.data());
                return v;
            // Only whole characters are taken: 7 stored bytes give 3 characters and the odd byte
            // is dropped.
            case REG_SZ:
            case REG_EXPAND_SZ:
            case REG_LINK: {
                // A stored text need not end in a NUL; cut at the first one.
                std::wstring text(reinterpret_cast<const wchar_t *>(data.data()), size / sizeof(wchar_t));
                const size_t nul = text.find(L'\0');
                if (nul != std::wstring::npos)
                    text.resize(nul);
                v.kind = RegistryValue::Kind::Text;
                v.text = std::move(text);
                return v;
            }
            default: v.kind = RegistryValue::Kind::Other; return v;
            }
        }
        return std::nullopt;
    }

private:
    HKEY key_ = nullptr;
};

std::wstring trimmed(const std::wstring &s)
{
    const size_t first = s.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return {};
    // A non-blank character exists here, so the second search succeeds too: " ab " has first 1 and
    // last 2, which gives length 2.
    return s.substr(first, s.find_last_not_of(L" \t\r\n") - first + 1);
}

} // namespace

std::optional<RegistryValue> readRegistryValue(Hive hive, const std::wstring &key, const std::wstring &name)
{
    // The temporary Key lives until the end of this statement, so its handle is closed after the
    // read. No check for a failed open is needed, as value() then returns absent.
    return Key(hive, key).value(name);
}

std::optional<std::wstring> readRegistryText(Hive hive, const std::wstring &key, const std::wstring &name)
{
    const auto v = readRegistryValue(hive, key, name);
    if (!v || v->kind != RegistryValue::Kind::Text)
        return std::nullopt;
    return v->text;
}

std::optional<ProxyValues> readProxyValues(Hive hive, const std::wstring &path)
{
    const Key key(hive, path);
    if (!key)
        return std::nullopt;
    // From here on the result is present, even when none of the three values exists.
    ProxyValues out;
    if (const auto enable = key.value(L"ProxyEnable"); enable && enable->kind == RegistryValue::Kind::Number)
        out.enable = enable->number;
    if (const auto server = key.value(L"ProxyServer"); server && server->kind == RegistryValue::Kind::Text)
        out.server = trimmed(server->text);
    if (const auto bypass = key.value(L"ProxyOverride"); bypass && bypass->kind == RegistryValue::Kind::Text)
        out.override = bypass->text;
    return out;
}

std::optional<std::wstring> machineGuid()
{
    auto id = readRegistryText(Hive::LocalMachine, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid");
    // A blank id counts as none; any other is returned with its surrounding blanks kept.
    if (id && trimmed(*id).empty())
        return std::nullopt;
    return id;
}

std::optional<WindowsVersion> windowsVersion()
{
    const Key key(Hive::LocalMachine, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    if (!key)
        return std::nullopt;
    WindowsVersion out;
    if (const auto name = key.value(L"ProductName"); name && name->kind == RegistryValue::Kind::Text)
        out.productName = name->text;
    if (const auto build = key.value(L"CurrentBuildNumber"); build && build->kind == RegistryValue::Kind::Text)
        out.buildNumber = build->text;
    // One of the two texts is enough, so callers must expect the other to be empty.
    if (out.productName.empty() && out.buildNumber.empty())
        return std::nullopt;
    return out;
}

std::optional<std::wstring> classOpenCommand(const std::wstring &className, const BrowserKeys &keys)
{
    if (className.empty())
        return std::nullopt;
    for (const RegistryPlace &place : keys.classes) {
        auto command = readRegistryText(place.hive, place.prefix + className + L"\\shell\\open\\command", L"");
        // A blank command does not end the search, because a later place may still hold a usable
        // one.
        if (command && !trimmed(*command).empty())
            return command;
    }
    return std::nullopt;
}

std::vector<std::wstring> registeredBrowserCommands(const BrowserKeys &keys)
{
    std::vector<std::wstring> out;
    for (const wchar_t *scheme : {L"https", L"http"}) {
        const auto progId =
            readRegistryText(keys.userChoice.hive, keys.userChoice.prefix + scheme + L"\\UserChoice", L"ProgId");
        if (!progId)
            continue;
        if (auto command = classOpenCommand(*progId, keys))
            out.push_back(std::move(*command));
    }
    if (auto command = classOpenCommand(L"https", keys))
        out.push_back(std::move(*command));
    return out;
}

} // namespace velmora::win32
