// The store file: whatever "storage.json" holds opens as a store (or as an
// empty one), reads through the typed getters and is written back.
#include "fuzzsupport.h"

#include "core/base/json.h"
#include "core/base/tasks.h"
#include "core/store/storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("storage.json"));
    QFile::remove(path + QStringLiteral(".bad"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    std::unique_ptr<Storage> store(velmora::waitFor(Storage::open(folder.path())));
    if (!store->values().is_object())
        fuzzing::fail("the store holds something other than an object");
    if (QFile::exists(path + QStringLiteral(".bad")) && !store->values().empty())
        fuzzing::fail("a store with values was kept aside");
    int read = 0;
    for (auto it = store->values().begin(); it != store->values().end() && read < 32; ++it, ++read) {
        const QString key = fromStd(it.key());
        (void)store->getString(key), (void)store->getInt(key), (void)store->getDouble(key);
        (void)store->getBool(key), (void)store->getList(key), (void)store->getObject(key), (void)store->getValue(key);
    }

    // Written back, the store reads what it wrote: in memory for every input
    // (the encoding is what recursed), through the file now and then (a
    // write syncs the disk).
    store->set(QStringLiteral("fuzz"), Json(int(size)));
    const QByteArray written = dumpJson(store->values());
    if (dumpJson(parseJsonStrict(written)) != written)
        fuzzing::fail("the store's encoding does not parse back");
    static int round = 0;
    if (++round % 64 == 0) {
        velmora::waitFor(store->flush());
        store.reset();
        std::unique_ptr<Storage> again(velmora::waitFor(Storage::open(folder.path())));
        if (dumpJson(again->values()) != written)
            fuzzing::fail("the store does not read back what it wrote");
    }
    return 0;
}
