#pragma once

#include <QString>

#include <memory>

namespace velmora::platform {

// A downloaded program held from its check until it has started, so that
// what starts is what was checked: no process, not even another one of this
// user, can change or replace it in between. Read the program through
// path() to check it, start it by path(), then let the hold go.
//
// Windows: the file stays open denying write and delete sharing, so that it
// cannot be written, replaced, renamed or removed; path() is the file's
// own. Linux: the bytes are copied into a sealed memory file that nothing
// can write any more; path() names it through this process's descriptor
// table (a program started from here inherits the descriptor). Elsewhere the
// file's own path, with no hold.
class InstallerHold
{
public:
    virtual ~InstallerHold() = default;
    virtual QString path() const = 0;
};

// Takes the hold; nothing and the reason when the file cannot be held.
std::unique_ptr<InstallerHold> holdInstaller(const QString &path, QString *error);

} // namespace velmora::platform
