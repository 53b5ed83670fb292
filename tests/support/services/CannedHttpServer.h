#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

namespace brivane::test {

// A backend on 127.0.0.1 that answers every request with the same bytes and hangs up: one that
// breaks the protocol in the way a test needs. Like a real server it answers once the whole
// request is in (its headers and the body they announce).
class CannedHttpServer {
  public:
    enum class HangUp {
        // Right after the answer: the close may reach the client together with the answer.
        atOnce,
        // Once the client in this process has read every byte of the answer: a connection that
        // breaks after what came was taken in.
        onceRead,
    };

    CannedHttpServer(QByteArray answer, HangUp hangUp);

    QString url() const;

  private:
    void serve(class QTcpSocket* socket);

    QByteArray answer_;
    HangUp hangUp_;
    QTcpServer server_;
};

} // namespace brivane::test
