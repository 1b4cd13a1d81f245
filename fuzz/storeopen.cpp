// The store's open path, file by file: whatever "storage.json" holds, beside
// whatever earlier copies were set aside, and however many attempts to read
// it fail, opening never loses a byte. A file that could not be read stays
// where it is and is not written; one read whole that is no store is moved
// to the next free name; every earlier copy stays as it was.
//
// The input: one byte of schedule (bits 0-2: the attempts that fail; bits
// 3-4: the earlier copies; bit 5: no file at all), then the file's bytes.
#include "fuzzsupport.h"

#include "core/base/json.h"
#include "core/base/tasks.h"
#include "core/store/storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace velmora;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        abort();
}

QString copyName(const QString &path, int n)
{
    return path + (n == 1 ? QStringLiteral(".bad") : QStringLiteral(".bad.%1").arg(n));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::startApplication();
    StoredFileRead::pause = std::chrono::milliseconds(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int failures = data[0] & 7;
    const int earlier = (data[0] >> 3) & 3;
    const bool present = (data[0] & 0x20) == 0;
    const QByteArray content = fuzzing::bytesOf(data + 1, size - 1);

    static QTemporaryDir folder;
    QDir dir(folder.path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    const QString path = dir.filePath(QStringLiteral("storage.json"));
    for (int n = 1; n <= earlier; ++n)
        put(copyName(path, n), "earlier " + QByteArray::number(n));
    if (present)
        put(path, content);

    int tried = 0;
    StoredFileRead::attempt = [&tried, failures](const QString &p) {
        StoredFileRead read;
        QFile file(p);
        if (!file.exists())
            return read;
        if (++tried > failures) {
            read.result = StoredFileRead::Result::Failed;
            if (!file.open(QIODevice::ReadOnly))
                return read;
            read.bytes = file.readAll();
            read.result = StoredFileRead::Result::Read;
            return read;
        }
        read.result = StoredFileRead::Result::Failed;
        read.error = QStringLiteral("sharing violation");
        return read;
    };
    std::unique_ptr<Storage> store(velmora::waitFor(Storage::open(folder.path())));
    if (!store->values().is_object())
        fuzzing::fail("the store holds something other than an object");
    for (int n = 1; n <= earlier; ++n) {
        if (contentOf(copyName(path, n)) != "earlier " + QByteArray::number(n))
            fuzzing::fail("an earlier copy changed");
    }

    QByteArray text = content;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const Json parsed = parseJsonStrict(text);
    const bool readable = present && failures < StoredFileRead::attempts;
    const bool good = readable && parsed.is_object();
    const int copies = int(dir.entryList({QStringLiteral("storage.json.bad*")}, QDir::Files).size());
    if (!present || !readable || good) {
        // Nothing moved: absent, held in place, or read as the store.
        if (copies != earlier)
            fuzzing::fail("a copy was made of a file that was not set aside");
        if (present && contentOf(path) != content)
            fuzzing::fail("the file changed at opening");
        if (store->isHeld() != (present && !readable))
            fuzzing::fail("held when it was read, or not held when it was not");
        if (good && dumpJson(store->values()) != dumpJson(parsed))
            fuzzing::fail("the store does not hold what the file holds");
    } else {
        // Read whole and no store: moved to the next free name, whole.
        if (copies != earlier + 1 || contentOf(copyName(path, earlier + 1)) != content || QFile::exists(path))
            fuzzing::fail("the unreadable file was not set aside whole under a name of its own");
        if (store->isHeld() || !store->values().empty())
            fuzzing::fail("a set-aside store was not opened empty");
    }

    // A change is written unless the file is held, which stays as it was.
    store->set(QStringLiteral("fuzz"), Json(int(size)));
    velmora::waitFor(store->flush());
    if (store->isHeld()) {
        if (contentOf(path) != content)
            fuzzing::fail("a held file was written");
    } else if (contentOf(path) != dumpJson(store->values())) {
        fuzzing::fail("the store was not written");
    }
    return 0;
}
