#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A small HTTP server on 127.0.0.1 for the browser tests. It serves
//   /a     "Page A": links to /b (id toB), to a file: address (toFile), to a
//          javascript: address that would retitle the page (toScript) and to
//          a data: address (toData)
//   /b     "Page B": a link back to /a (toA)
//   /slow  nothing: the request is held open until the server goes
// and counts the requests of each path. Other paths get 404.
class TestPageServer : public QObject
{
    Q_OBJECT

public:
    explicit TestPageServer(const QString& fileAddress, QObject* parent = nullptr);
    ~TestPageServer() override;

    QString url(const QString& path) const;
    int requests(const QString& path) const;
    // Connections still open (held requests included).
    int openConnections() const;

    static QString scriptLinkAddress();
    static QString dataLinkAddress();

private:
    Q_DISABLE_COPY(TestPageServer)

    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& path);

    QTcpServer* m_server;
    QString m_fileAddress;
    QHash<QString, int> m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
