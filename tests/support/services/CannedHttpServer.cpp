/*
 * Answers every connection on the Qt event loop with one fixed byte string once a whole request
 * has arrived, then closes either at once or after the in-process client has read all of it. serve
 * keeps per-socket state: a shared buffer that each readyRead grows and, for onceRead, a 1 ms
 * timer owned by the socket. Since nothing tells a server when its peer reads, clientHasRead finds
 * the client's own descriptor in this process through /proc/self/fd and asks the kernel what it
 * has received and left unread.
 */
#include "support/CannedHttpServer.h"

#include <QDir>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <memory>
#include <optional>

namespace brivane::test {

namespace {

// The request is in when its header block and the body its Content-Length announces have come.
bool requestComplete(const QByteArray& received) {
    const qsizetype headerEnd = received.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return false;
    }
    qsizetype bodyLength = 0;
    // Lines are trimmed, so a trailing '\r' is dropped, and names match in any case; a later
    // Content-Length wins, and none means no body. Example: header block ending at index 40 with
    // Content-Length 5 is complete at 49 bytes (40 + 4 + 5).
    for (const QByteArray& line : received.left(headerEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            // An unparsable length reads as 0, which treats the request as having no body.
            bodyLength = line.mid(colon + 1).trimmed().toLongLong();
        }
    }
    return received.size() >= headerEnd + 4 + bodyLength;
}

quint16 portOf(const sockaddr_in& address) {
    return ntohs(address.sin_port);
}

// The descriptor of this process whose TCP connection runs from `localPort` to `peerPort` on
// 127.0.0.1: the client's end of a connection this server accepted.
std::optional<int> socketOf(quint16 localPort, quint16 peerPort) {
    const QStringList names = QDir(QStringLiteral("/proc/self/fd"))
                                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Descriptors that are not sockets fail getsockname and are skipped; the AF_INET check keeps
    // the port fields meaningful.
    for (const QString& name : names) {
        const int fd = name.toInt();
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
            local.sin_family == AF_INET &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
            portOf(local) == localPort && portOf(peer) == peerPort) {
            return fd;
        }
    }
    return std::nullopt;
}

// The client has taken in `size` bytes and left none unread; or its end is gone.
bool clientHasRead(quint16 clientPort, quint16 serverPort, qint64 size) {
    const std::optional<int> fd = socketOf(clientPort, serverPort);
    if (!fd) {
        // A client that closed its end has no descriptor left, which also ends the polling.
        return true;
    }
    int unread = 0;
    tcp_info info{};
    socklen_t infoSize = sizeof info;
    // Either query failing likewise ends the wait instead of polling forever.
    if (ioctl(*fd, FIONREAD, &unread) != 0 || getsockopt(*fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize) != 0) {
        return true;
    }
    // Both are needed: the bytes received cover the answer, and none of them still waits in the
    // receive buffer.
    return unread == 0 && static_cast<qint64>(info.tcpi_bytes_received) >= size;
}

} // namespace

CannedHttpServer::CannedHttpServer(QByteArray answer, HangUp hangUp)
    : answer_(std::move(answer)), hangUp_(hangUp) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        // One signal can stand for several pending connections, so all of them are taken.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            serve(socket);
        }
    });
}

QString CannedHttpServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void CannedHttpServer::serve(QTcpSocket* socket) {
    auto received = std::make_shared<QByteArray>();
    // The socket deletes itself once disconnected, and with it the poll timer it owns.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        // Checked before appending, so the answer is written only on the read that completes the
        // request; bytes after that are ignored.
        const bool wasComplete = requestComplete(*received);
        received->append(socket->readAll());
        if (wasComplete || !requestComplete(*received)) {
            return;
        }
        socket->write(answer_);
        socket->flush();
        if (hangUp_ == HangUp::atOnce) {
            socket->disconnectFromHost();
            return;
        }
        // Polled: nothing signals here when the client reads.
        auto* poll = new QTimer(socket);
        poll->setInterval(1);
        QObject::connect(poll, &QTimer::timeout, socket, [this, socket, poll] {
            // The client's local port is this socket's peer port, hence the swapped order.
            if (clientHasRead(socket->peerPort(), socket->localPort(), answer_.size())) {
                poll->stop();
                socket->disconnectFromHost();
            }
        });
        poll->start();
    });
}

} // namespace brivane::test
