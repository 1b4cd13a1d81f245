#pragma once

#include <QObject>

class QNetworkReply;

namespace velmora {

// Stops reading a reply that has not finished, without abort(). An abort
// sets an error of its own, and the answer may have had its own already (a
// failed status, a body that cannot be unpacked, a broken connection): Qt
// reports that error from one event and the end from a later one, and an
// abort in between is a second error (Qt 6.4: it warns "this method must
// only be called once"). QIODevice::close() (the reply's own close()
// sets the same error) reads no more of the body; no finished() follows, so
// whoever waits for the reply's end is woken by other means (ReplyEnding).
void stopReply(QNetworkReply *reply);

// Stops the reply as above unless it has finished, and deletes it later,
// never inside one of its own signals: deleting it stops the request in Qt's
// network thread and drops whatever was still on its way.
void releaseReply(QNetworkReply *reply);

// The end of one wait on a reply: its own finished(), or the one a limit
// gives it after stopReply(). As the context of the reply's connections, it
// lets the first end cut them all.
class ReplyEnding : public QObject
{
    Q_OBJECT

signals:
    void ended();
};

} // namespace velmora
