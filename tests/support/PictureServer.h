#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelo::testing {

// Serves one picture as PNG over plain HTTP on loopback, whatever the path asked for (remote
// avatars, image bubbles).
class PictureServer : public QObject {
public:
    explicit PictureServer(const QImage &picture)
    {
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                    socket->setProperty("request", request);
                    if (!request.contains("\r\n\r\n")) {
                        return;
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The address of `name` on this server.
    QString url(const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
    }

    // How many connections arrived so far (something fetched from this server).
    int connections() const { return m_connections; }

private:
    int m_connections = 0;
    QTcpServer m_server;
    QByteArray m_png;
};

} // namespace kelo::testing
