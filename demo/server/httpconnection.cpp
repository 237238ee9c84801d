/*
 * Serves one HTTP request per TCP connection from a static folder, with optional failures injected
 * for network tests. Each readyRead calls readRequest until a blank line ends the head. answer
 * then parses the request line and If-Modified-Since, resolve maps the target to a file under the
 * root or to an error status, and sendError or sendFile writes the response. The body is fed in
 * chunks by pump on each bytesWritten, or by a timer for slow faults, and bodyQueued chooses
 * between closing, resetting and stalling. One timer is shared: first as the request timeout, then
 * as the pacing clock.
 */
#include "httpconnection.h"

#include "httpformat.h"
#include "socketreset.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

#include <array>
#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A request head larger than this is not a browser or QNetworkAccessManager
// talking to a static server; refuse it rather than buffer without limit.
constexpr qsizetype kMaxHead = 16 * 1024;
// A client that connects and never completes its request is dropped.
constexpr int kRequestTimeoutMs = 30'000;
// Chunked reads keep a 30 MB catalog from being loaded whole; the high-water
// mark bounds what sits in the socket's buffer at any time.
constexpr qint64 kChunk = 64 * 1024;
// pump stops adding chunks once this much is queued and resumes on the next bytesWritten. Because
// it can add a 64 KiB chunk when just under the mark, at most just under 320 KiB is ever queued.
constexpr qint64 kHighWater = 256 * 1024;
// Slow mode: a trickle that still finishes a small file within seconds.
constexpr qint64 kSlowPiece = 4 * 1024;
// 4 KiB every 50 ms is about 80 KiB/s, so a 200 KiB file takes about 2.5 s.
constexpr int kSlowIntervalMs = 50;
// Give the partial body time to reach the client before the reset, so the
// client sees data followed by the reset rather than only the reset.
constexpr int kResetDelayMs = 100;

const QByteArray kFaultPrefix = "/_fault/";

// Matching is exact and case-sensitive, so "slow" never matches "slownolength". Any other name
// sets *known to false and returns None, and resolve answers it with 404.
HttpConnection::Fault faultNamed(QStringView name, bool *known)
{
    using Fault = HttpConnection::Fault;
    static const std::array<std::pair<QStringView, Fault>, 9> faults = {{
        {u"404", Fault::NotFound},
        {u"500", Fault::ServerError},
        {u"reset", Fault::Reset},
        {u"truncate", Fault::Truncate},
        {u"nolength", Fault::NoLength},
        {u"slow", Fault::Slow},
        {u"slownolength", Fault::SlowNoLength},
        {u"stall", Fault::Stall},
        {u"redirect", Fault::Redirect},
    }};
    for (const auto &[faultName, fault] : faults) {
        if (name == faultName) {
            *known = true;
            return fault;
        }
    }
    *known = false;
    return Fault::None;
}

// Suffix for the log line; None gives an empty string, so plain requests log with no fault field.
const char *faultLabel(HttpConnection::Fault fault)
{
    using Fault = HttpConnection::Fault;
    switch (fault) {
    case Fault::None:
        return "";
    case Fault::NotFound:
        return " fault=404";
    case Fault::ServerError:
        return " fault=500";
    case Fault::Reset:
        return " fault=reset";
    case Fault::Truncate:
        return " fault=truncate";
    case Fault::NoLength:
        return " fault=nolength";
    case Fault::Slow:
        return " fault=slow";
    case Fault::SlowNoLength:
        return " fault=slownolength";
    case Fault::Stall:
        return " fault=stall";
    case HttpConnection::Fault::Redirect:
        return " fault=redirect";
    }
    return "";
}

} // namespace

// Reparenting the socket makes its lifetime follow the connection's, so deleteLater on the
// connection also deletes the socket.
HttpConnection::HttpConnection(QTcpSocket *socket, const QString &canonicalRoot, QObject *parent)
    : QObject(parent), m_socket(socket), m_root(canonicalRoot)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequest);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_timer.stop();
        m_file.close();
        deleteLater();
    });
    // In Reading, a timeout means the head did not complete within 30 s; in Pacing it is the next
    // slow tick; in the other states it is ignored.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        switch (m_state) {
        case State::Reading:
            m_socket->abort();
            deleteLater();
            break;
        case State::Pacing:
            sendSlowPiece();
            break;
        case State::Sending:
        case State::Stalled:
        case State::Closing:
            break;
        }
    });
    // Single-shot while it serves as the request timeout; sendFile switches it to repeating for
    // pacing.
    m_timer.setSingleShot(true);
    m_timer.start(kRequestTimeoutMs);
}

HttpConnection::Target HttpConnection::resolve(const QByteArray &requestTarget,
                                               const QString &canonicalRoot)
{
    Target target;
    QByteArray rawPath = requestTarget;
    // Absolute form ("GET http://host/path"), as sent through a proxy.
    if (!rawPath.startsWith('/')) {
        const QUrl url = QUrl::fromEncoded(rawPath);
        if (!url.isValid() || url.scheme() != "http"_L1) {
            target.status = 400;
            return target;
        }
        rawPath = url.path(QUrl::FullyEncoded).toLatin1();
        if (rawPath.isEmpty())
            rawPath = "/";
    }
    // The query and fragment are cut before decoding, so an encoded %3F stays part of the file
    // name.
    const qsizetype end = rawPath.indexOf('?');
    if (end >= 0)
        rawPath.truncate(end);
    const qsizetype hash = rawPath.indexOf('#');
    if (hash >= 0)
        rawPath.truncate(hash);

    // Decode before looking at segments: "%2e%2e" and "..%2f" must count as
    // ".." and "../" or they would slip past the check below.
    QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));
    // A decoded NUL is refused before any file-system call sees the name.
    if (path.contains(QChar(0))) {
        target.status = 400;
        return target;
    }

    // Example: "/_fault/slow/a/b.swf" gives the name "slow" and the path "/a/b.swf";
    // "/_fault/slow" with nothing after it serves "/", so the root's index.html.
    if (path.startsWith(QLatin1StringView(kFaultPrefix))) {
        const qsizetype nameEnd = path.indexOf(u'/', kFaultPrefix.size());
        const QStringView name = QStringView(path).mid(
            kFaultPrefix.size(), nameEnd < 0 ? -1 : nameEnd - kFaultPrefix.size());
        bool known = false;
        target.fault = faultNamed(name, &known);
        if (!known) {
            target.status = 404;
            return target;
        }
        path = nameEnd < 0 ? u"/"_s : path.mid(nameEnd);
        if (target.fault == Fault::Redirect) {
            // Wherever the rest points, existing or not: the client follows.
            target.location = path;
            return target;
        }
    }

    // Skipping empty parts collapses "//" and the leading slash, and "." segments are dropped. A
    // ".." or a backslash anywhere is refused rather than normalised.
    QStringList parts;
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == ".."_L1 || segment.contains(u'\\')) {
            target.status = 403;
            return target;
        }
        if (segment != "."_L1)
            parts.append(segment);
    }

    // With no segments left, this is root + "/", a directory, so its index.html is served.
    QString filePath = canonicalRoot + u'/' + parts.join(u'/');
    QFileInfo info(filePath);
    // Directories are never listed; a directory without index.html ends as 404 below.
    if (info.isDir()) {
        filePath = info.filePath() + "/index.html"_L1;
        info = QFileInfo(filePath);
    }
    if (!info.exists()) {
        target.status = 404;
        return target;
    }
    // Symbolic links may point anywhere; only what really lies under root is
    // served.
    const QString canonical = info.canonicalFilePath();
    // The trailing slash matters: with root "/srv/site", a link resolving to "/srv/site2/f" would
    // otherwise pass the prefix test.
    if (!canonical.startsWith(canonicalRoot + u'/')) {
        target.status = 403;
        return target;
    }
    if (!info.isFile() || !info.isReadable()) {
        target.status = 403;
        return target;
    }
    target.filePath = canonical;
    return target;
}

// Bytes pile up in m_buffer across readyRead calls until the head ends. Only a head that is still
// open and over 16 KiB is refused, with 431, logging at most 200 bytes of its first line.
void HttpConnection::readRequest()
{
    if (m_state != State::Reading) {
        // Nothing after the request is read; a request body is ignored.
        m_socket->readAll();
        return;
    }
    m_buffer += m_socket->readAll();
    // A head ending in bare line feeds is accepted as well; both forms are passed on without their
    // terminator.
    qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0)
        end = m_buffer.indexOf("\n\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHead) {
            m_requestLine = m_buffer.left(m_buffer.indexOf('\n')).trimmed().left(200);
            sendError(431, true);
        }
        return;
    }
    // Once the head is complete, the request timeout no longer applies.
    m_timer.stop();
    answer(m_buffer.left(end));
}

void HttpConnection::answer(const QByteArray &head)
{
    // Each line is trimmed, which also strips the carriage return of CRLF lines.
    const QList<QByteArray> lines = head.split('\n');
    m_requestLine = lines.first().trimmed();
    const QList<QByteArray> words = m_requestLine.split(' ');
    // Exactly three words separated by single spaces, as in "GET /a HTTP/1.1"; a double space
    // makes an empty word and gives 400.
    if (words.size() != 3 || !words.at(2).startsWith("HTTP/1.")) {
        sendError(400, true);
        return;
    }
    const QByteArray &method = words.at(0);
    const bool headOnly = method == "HEAD";
    if (method != "GET" && !headOnly) {
        sendError(405, true);
        return;
    }

    QByteArray ifModifiedSince;
    // Header names are compared case-insensitively; if If-Modified-Since appears twice, the last
    // one wins.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "if-modified-since")
            ifModifiedSince = line.mid(colon + 1).trimmed();
    }

    // m_fault is set before any error is sent, so even a refused fault request logs its fault
    // label.
    const Target target = resolve(words.at(1), m_root);
    m_fault = target.fault;
    // A HEAD request gets the same status and headers as GET, without the body.
    if (target.status != 200) {
        sendError(target.status, !headOnly);
        return;
    }
    if (m_fault == Fault::NotFound) {
        sendError(404, !headOnly);
        return;
    }
    if (m_fault == Fault::ServerError) {
        sendError(500, !headOnly);
        return;
    }
    if (m_fault == Fault::Redirect) {
        // "/" is left unencoded so the redirect keeps its path structure; the empty body closes at
        // once.
        writeHead(302, {"Location: " + QUrl::toPercentEncoding(target.location, "/"),
                        "Content-Length: 0"});
        log(302, 0);
        m_state = State::Closing;
        m_socket->disconnectFromHost();
        return;
    }
    sendFile(target, ifModifiedSince, !headOnly);
}

// Every error closes the connection. For HEAD, Content-Length still gives the size of the page
// that was not sent.
void HttpConnection::sendError(int status, bool withBody)
{
    const QByteArray body = HttpFormat::errorPage(status);
    QList<QByteArray> headers = {"Content-Type: text/html; charset=utf-8",
                                 "Content-Length: " + QByteArray::number(body.size())};
    if (status == 405)
        headers.append("Allow: GET, HEAD");
    writeHead(status, headers);
    if (withBody)
        m_socket->write(body);
    log(status, withBody ? body.size() : 0);
    m_state = State::Closing;
    m_socket->disconnectFromHost();
}

void HttpConnection::sendFile(const Target &target, const QByteArray &ifModifiedSince,
                              bool withBody)
{
    // resolve found the file readable, but it can still fail to open here; that case is also
    // answered with 403.
    m_file.setFileName(target.filePath);
    if (!m_file.open(QIODevice::ReadOnly)) {
        sendError(403, withBody);
        return;
    }
    const QFileInfo info(m_file);
    const qint64 size = m_file.size();
    // Whole seconds, to match the one-second resolution of HTTP dates: a file modified at
    // 10:00:00.7 with If-Modified-Since 10:00:00 gets 304.
    const qint64 modified = info.lastModified().toSecsSinceEpoch();
    const QByteArray lastModified =
        "Last-Modified: " + HttpFormat::httpDate(QDateTime::fromSecsSinceEpoch(modified));

    // Faults always send a body: a test asking for one wants to see it.
    if (m_fault == Fault::None && !ifModifiedSince.isEmpty()) {
        const QDateTime since = HttpFormat::parseHttpDate(ifModifiedSince);
        // A date that does not parse is ignored, and the full file is sent.
        if (since.isValid() && modified <= since.toSecsSinceEpoch()) {
            m_file.close();
            writeHead(304, {lastModified});
            log(304, 0);
            m_state = State::Closing;
            m_socket->disconnectFromHost();
            return;
        }
    }

    QList<QByteArray> headers = {"Content-Type: " + HttpFormat::contentType(target.filePath),
                                 lastModified};
    if (m_fault != Fault::NoLength && m_fault != Fault::SlowNoLength)
        headers.append("Content-Length: " + QByteArray::number(size));
    writeHead(200, headers);

    // Example: with Reset, a 1000-byte file announces Content-Length 1000 but sends 500 bytes.
    if (!withBody)
        m_toSend = 0;
    else if (m_fault == Fault::Reset || m_fault == Fault::Truncate || m_fault == Fault::Stall)
        m_toSend = size / 2;
    else
        m_toSend = size;
    // The count logged is the planned body, written before any of it is sent.
    log(200, m_toSend);

    // A slow fault with nothing to send (HEAD or an empty file) takes the normal pump path.
    if ((m_fault == Fault::Slow || m_fault == Fault::SlowNoLength) && m_toSend > 0) {
        m_state = State::Pacing;
        m_timer.setSingleShot(false);
        m_timer.start(kSlowIntervalMs);
        // The first piece goes out at once; the timer sends the rest.
        sendSlowPiece();
        return;
    }
    m_state = State::Sending;
    pump();
}

// Every response announces Connection: close, since each connection carries exactly one request.
void HttpConnection::writeHead(int status, const QList<QByteArray> &headers)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpFormat::reasonPhrase(status) + "\r\n";
    head += "Date: " + HttpFormat::httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
    head += "Server: aurilo-httpd\r\n";
    for (const QByteArray &header : headers)
        head += header + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_socket->write(head);
}

// Runs from sendFile and on every bytesWritten; in any state other than Sending it does nothing.
void HttpConnection::pump()
{
    if (m_state != State::Sending)
        return;
    while (m_toSend > 0 && m_socket->bytesToWrite() < kHighWater) {
        const QByteArray chunk = m_file.read(qMin(kChunk, m_toSend));
        if (chunk.isEmpty()) {
            // The file shrank or failed under us; the headers are out, so the
            // only honest signal left is to cut the connection.
            std::fprintf(stderr, "aurilo-httpd: read error on %s\n", qPrintable(m_file.fileName()));
            m_socket->abort();
            return;
        }
        m_socket->write(chunk);
        m_toSend -= chunk.size();
    }
    if (m_toSend == 0)
        bodyQueued();
}

// Paced by the timer alone, not by bytesWritten, so the rate stays fixed however fast the client
// reads.
void HttpConnection::sendSlowPiece()
{
    const QByteArray piece = m_file.read(qMin(kSlowPiece, m_toSend));
    if (piece.isEmpty()) {
        m_timer.stop();
        m_socket->abort();
        return;
    }
    m_socket->write(piece);
    m_toSend -= piece.size();
    if (m_toSend == 0) {
        m_timer.stop();
        bodyQueued();
    }
}

// Runs once the last body byte has been handed to the socket. For Reset the state stays Sending,
// so each later bytesWritten reaches here again through pump until the queue is empty.
void HttpConnection::bodyQueued()
{
    if (m_fault == Fault::Reset) {
        // Wait until the socket has handed everything to the system, or the
        // reset would throw the partial body away with the connection.
        if (m_socket->bytesToWrite() > 0)
            return;
        m_state = State::Closing;
        QTimer::singleShot(kResetDelayMs, this, &HttpConnection::resetConnection);
        return;
    }
    if (m_fault == Fault::Stall) {
        // Neither more data nor a close: only the client's own timeout can
        // end this; its hang-up deletes the connection (see the constructor).
        m_state = State::Stalled;
        m_file.close();
        return;
    }
    // disconnectFromHost closes only after the queued bytes are written, unlike abort, so a
    // truncated body arrives whole up to its cut and then closes normally.
    m_state = State::Closing;
    m_file.close();
    m_socket->disconnectFromHost();
}

// If the client has already gone there is nothing to reset. setResetOnClose must act on the
// descriptor before abort releases it.
void HttpConnection::resetConnection()
{
    m_file.close();
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    setResetOnClose(m_socket->socketDescriptor());
    m_socket->abort();
    deleteLater();
}

// One line per response on stderr: UTC time, peer, request line, status, body bytes, fault label.
// It is flushed at once so the lines appear in order even when stderr is a pipe.
void HttpConnection::log(int status, qint64 bodyBytes)
{
    std::fprintf(stderr, "%s %s \"%s\" %d %lld%s\n",
                 qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
                 qPrintable(m_socket->peerAddress().toString()), m_requestLine.constData(), status,
                 static_cast<long long>(bodyBytes), faultLabel(m_fault));
    std::fflush(stderr);
}
