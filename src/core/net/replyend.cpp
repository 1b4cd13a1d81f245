/*
 * Ends network replies early, with deletion left to the event loop once reading has stopped.
 */
#include "core/net/replyend.h"

#include <QNetworkReply>

namespace velmora {

void stopReply(QNetworkReply *reply)
{
    if (!reply->isFinished())
        reply->QIODevice::close();
}

void releaseReply(QNetworkReply *reply)
{
    stopReply(reply);
    reply->deleteLater();
}

} // namespace velmora
