#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmora::testing {

// What the loopback test servers share: their address, and dropping every
// open connection when they go, so that no handler runs on a dead server.
inline QString loopbackUrl(quint16 port, const QString &pathAndQuery)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery);
}

template <class Connection>
void dropConnections(QTcpServer &server, QList<Connection *> &connections)
{
    server.close();
    const QList<Connection *> open = connections;
    connections.clear();
    for (Connection *c : open) {
        c->dead = true;
        QObject::disconnect(c->socket, nullptr, c, nullptr);
        c->socket->abort();
        delete c;
    }
}

} // namespace velmora::testing
