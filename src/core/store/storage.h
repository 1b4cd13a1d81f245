#pragma once

#include "core/base/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace velmora {

// The client's small persistent state: one JSON object kept whole in memory
// and written to "storage.json" a moment after each change.
class Storage : public QObject
{
    Q_OBJECT

public:
    // How long after the last change the file is written; tests shrink it.
    static std::chrono::milliseconds writeDelay;

    // Creates the folder, removes the temporary files that writes cut off
    // left there, and reads "storage.json" in it (readStoredFile). A file
    // read whole that is not a JSON object (or nests deeper than
    // maxJsonDepth) opens as an empty store; it is first moved aside under a
    // name of its own (setAsideUnreadable) so the next write does not
    // destroy it, and logged as "storage.json unreadable: <why>, kept as
    // <name>". A file that exists but cannot be opened or read, attempts
    // repeated, may be good: it stays where it is, the store opens empty and
    // this session never writes it (isHeld()).
    static QCoro::Task<Storage *> open(const QString &folder, QObject *parent = nullptr);
    // Why the file on disk is not to be written this session; empty when it may be.
    QString heldBecause() const { return held_; }
    bool isHeld() const { return !held_.isEmpty(); }

    QString filePath() const { return path_; }
    const Json &values() const { return values_; }
    bool isDirty() const { return dirty_; }
    bool hasKey(const QString &key) const;

    // The stored value when it has the expected type, else the fallback. An
    // integer read finds only whole numbers (a stored 5.0 is a number).
    QString getString(const QString &key, const QString &fallback = {}) const;
    qint64 getInt(const QString &key, qint64 fallback = 0) const;
    double getDouble(const QString &key, double fallback = 0) const;
    bool getBool(const QString &key, bool fallback = false) const;
    Json getList(const QString &key, const Json &fallback = Json::array()) const;
    Json getObject(const QString &key, const Json &fallback = Json::object()) const;
    // Any stored value; null when absent.
    Json getValue(const QString &key) const;

    void set(const QString &key, Json value);
    void remove(const QString &key);
    void removeWhere(const std::function<bool(const QString &key)> &test);

    // Writes now when there are unsaved changes. Writes run one after the
    // other, so the file always ends with the newest content.
    QCoro::Task<> flush();

signals:
    void written();

private:
    Storage(QString path, Json values, QObject *parent);
    void scheduleFlush();
    const Json *find(const QString &key) const;
    void spawnFlush();

    QString path_;
    Json values_;
    bool dirty_ = false;
    QTimer *timer_ = nullptr;
    bool writing_ = false;
    QString held_;
};

// One read of a file the client keeps its state in (the store, the download
// list): missing, read whole (a byte-order mark dropped), or failed with the
// error of the last attempt.
struct StoredFileRead
{
    enum class Result { Missing, Read, Failed };
    Result result = Result::Missing;
    QByteArray bytes;
    QString error;

    // How often a file that exists but cannot be opened or read is tried
    // (a backup, an indexer or a virus scanner may hold it a moment), and
    // the pause between attempts; tests shrink them.
    static int attempts;
    static std::chrono::milliseconds pause;
    // One attempt; tests put a failing one in its place.
    static std::function<StoredFileRead(const QString &path)> attempt;
};
// Reads the whole file, attempts repeated while it fails. Blocks the calling
// thread for the pauses.
StoredFileRead readStoredFile(const QString &path);
// Moves a file that was read whole but holds no usable content out of the
// way: "<name>.bad", else "<name>.bad.2", "<name>.bad.3" and on, never over
// an earlier copy. The path it now has; empty when it could not be moved.
QString setAsideUnreadable(const QString &path);

// The process-wide store, set once by start-up.
extern QPointer<Storage> storage;

// Writes bytes to a file atomically: a temporary file beside it, owner-only,
// flushed to disk, then renamed over the target. Throws std::runtime_error
// on failure.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
// writeFileAtomically for a worker thread: the failure's text, empty on success.
QString tryWriteFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace velmora
