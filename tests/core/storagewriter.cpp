// Writes the store again and again until it is killed: each round prints
// "w" and the round, sets "gen" to the round with a large "payload" of it,
// flushes, and then prints the round alone. Used by tst_storagekill.
//   storagewriter <folder>
#include "core/base/tasks.h"
#include "core/store/storage.h"
#include "storagekill.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    std::unique_ptr<velmora::Storage> store(velmora::waitFor(velmora::Storage::open(QString::fromLocal8Bit(argv[1]))));
    for (qint64 gen = store->getInt(QStringLiteral("gen")) + 1;; ++gen) {
        std::printf("w %lld\n", static_cast<long long>(gen));
        std::fflush(stdout);
        store->set(QStringLiteral("gen"), gen);
        store->set(QStringLiteral("payload"), velmora::testing::payloadOf(gen));
        velmora::waitFor(store->flush());
        std::printf("%lld\n", static_cast<long long>(gen));
        std::fflush(stdout);
    }
}
