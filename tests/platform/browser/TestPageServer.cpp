/*
 * Serves test pages over HTTP on loopback: page A links to page B, to the given file address and
 * to a javascript: and a data: address, page B links back to A, other paths get a 404, and "/slow"
 * gets no answer at all. accept registers each connection with an empty buffer, read collects
 * bytes until the request head is complete, and answer replies and closes. Requests are counted
 * per path, and a connection counts as open until its peer disconnects, so a held "/slow" stays
 * open until the client gives it up.
 */
#include "TestPageServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// The number of bytes a request head may reach before its end is seen; beyond that the connection
// is aborted.
const int kMaxRequestHead = 64 * 1024;

QByteArray response(const QByteArray& status, const QByteArray& body)
{
    // Connection: close together with a Content-Length marks where each reply ends; no-store makes
    // a reload ask the server again.
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
        + "Cache-Control: no-store\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray page(const QByteArray& title, const QByteArray& links)
{
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>"
        + links + "</body></html>";
}

QByteArray link(const QByteArray& id, const QString& address)
{
    // Escaping keeps any quotes in an address inside the href attribute.
    return "<p><a id=\"" + id + "\" href=\"" + address.toHtmlEscaped().toUtf8() + "\">" + id + "</a></p>";
}

} // namespace

TestPageServer::TestPageServer(const QString& fileAddress, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_fileAddress(fileAddress)
{
    connect(m_server, &QTcpServer::newConnection, this, &TestPageServer::accept);
    // Port 0 lets the system choose a free port; url() reads it back.
    m_server->listen(QHostAddress::LocalHost, 0);
}

TestPageServer::~TestPageServer()
{
    for (QTcpSocket* socket : m_pending.keys())
        socket->abort();
}

QString TestPageServer::scriptLinkAddress()
{
    return QStringLiteral("javascript:document.title='pwned'");
}

QString TestPageServer::dataLinkAddress()
{
    return QStringLiteral("data:text/html,<title>Data</title>");
}

QString TestPageServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path);
}

int TestPageServer::requests(const QString& path) const
{
    return m_requests.value(path);
}

int TestPageServer::openConnections() const
{
    return m_pending.size();
}

void TestPageServer::accept()
{
    // Drains every connection that has arrived; each socket leaves the map and is deleted when its
    // peer disconnects.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestPageServer::read(QTcpSocket* socket)
{
    auto pending = m_pending.find(socket);
    if (pending == m_pending.end())
        return;
    pending->append(socket->readAll());
    // An incomplete head waits for more data.
    const int headEnd = pending->indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (pending->size() > kMaxRequestHead)
            socket->abort();
        return;
    }
    // For "GET /a HTTP/1.1" the second word is "/a"; a line with no second word gives an empty
    // path, which is still counted and gets a 404.
    const QList<QByteArray> requestLine = pending->left(pending->indexOf("\r\n")).split(' ');
    const QByteArray path = requestLine.value(1);
    pending->clear();
    ++m_requests[QString::fromLatin1(path)];
    answer(socket, path);
}

void TestPageServer::answer(QTcpSocket* socket, const QByteArray& path)
{
    if (path == "/slow")
        return;
    QByteArray reply;
    if (path == "/a") {
        reply = response("200 OK", page("Page A", link("toB", url("/b")) + link("toFile", m_fileAddress)
                                                      + link("toScript", scriptLinkAddress())
                                                      + link("toData", dataLinkAddress())));
    } else if (path == "/b") {
        reply = response("200 OK", page("Page B", link("toA", url("/a"))));
    } else {
        reply = response("404 Not Found", page("Not found", QByteArray()));
    }
    socket->write(reply);
    socket->disconnectFromHost();
}
