#pragma once
// A small HTTP server on 127.0.0.1 for directory tests that need a page to fail or
// to answer in a way the service never does (errors, slow replies).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>

namespace tarnelo::test {

struct PageReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html; charset=utf-8";
    bool hangUp = false; // close the connection without an answer
    bool silent = false; // keep the connection open and never answer
};

class PageServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<PageReply(const QUrl &url)>;
    explicit PageServer(Handler handler, QObject *parent = nullptr);

    QString base() const; // "http://127.0.0.1:<port>"
    const QList<QUrl> &requests() const { return m_requests; }

    Handler handler;

private:
    void serve();
    QTcpServer m_server;
    QList<QUrl> m_requests;
};

} // namespace tarnelo::test
