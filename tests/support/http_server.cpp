#include "tests/support/http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <utility>

namespace test {

namespace {

constexpr qint64 kPiece = 256 * 1024;

QByteArray Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

void HttpAnswer::AddHeader(const QByteArray& name, const QByteArray& value) {
  headers.append(qMakePair(name, value));
}

HttpAnswer HttpAnswer::Json(const QByteArray& json, int status) {
  HttpAnswer a;
  a.status = status;
  a.AddHeader("Content-Type", "application/json;charset=utf-8");
  a.body = json;
  return a;
}

HttpAnswer HttpAnswer::Jpeg(const QByteArray& jpeg) {
  HttpAnswer a;
  a.AddHeader("Content-Type", "image/jpeg");
  a.body = jpeg;
  return a;
}

HttpAnswer HttpAnswer::Redirect(const QString& location, int status) {
  HttpAnswer a;
  a.status = status;
  a.AddHeader("Location", location.toUtf8());
  return a;
}

HttpAnswer HttpAnswer::TooManyRequests(int retryAfterSeconds) {
  HttpAnswer a = Json(R"({"success":false,"status_code":25,"status_message":"Too many"})", 429);
  a.AddHeader("Retry-After", QByteArray::number(retryAfterSeconds));
  return a;
}

HttpAnswer HttpAnswer::Stalled() {
  HttpAnswer a;
  a.stall = true;
  return a;
}

HttpAnswer HttpAnswer::HungUp() {
  HttpAnswer a;
  a.hangUp = true;
  return a;
}

HttpAnswer HttpAnswer::Huge(qint64 bytes, const QByteArray& contentType, bool announceLength) {
  HttpAnswer a;
  a.AddHeader("Content-Type", contentType);
  a.generatedBytes = bytes;
  a.announceLength = announceLength;
  return a;
}

HttpServer::HttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  fallback_.status = 404;
  fallback_.body = R"({"success":false,"status_code":34})";
  connect(server_, &QTcpServer::newConnection, this, &HttpServer::Accept);
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    qFatal("the test HTTP server cannot listen on 127.0.0.1");
  }
}

HttpServer::~HttpServer() = default;

quint16 HttpServer::port() const { return server_->serverPort(); }

QUrl HttpServer::Url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpServer::Route(const QString& path, std::vector<HttpAnswer> answers) {
  routes_[path] = PathRoute{std::move(answers), 0, nullptr};
}

void HttpServer::Route(const QString& path, HttpAnswer answer) {
  Route(path, std::vector<HttpAnswer>{std::move(answer)});
}

void HttpServer::Route(const QString& path, std::function<HttpAnswer(const HttpRequest&)> answer) {
  routes_[path] = PathRoute{{}, 0, std::move(answer)};
}

void HttpServer::SetFallback(HttpAnswer answer) { fallback_ = std::move(answer); }

std::vector<HttpRequest> HttpServer::Requests() const { return requests_; }

std::vector<HttpRequest> HttpServer::RequestsTo(const QString& path) const {
  std::vector<HttpRequest> out;
  for (const HttpRequest& r : requests_) {
    if (r.path == path) {
      out.push_back(r);
    }
  }
  return out;
}

void HttpServer::ClearRequests() { requests_.clear(); }

int HttpServer::OpenConnections() const {
  return static_cast<int>(findChildren<QTcpSocket*>().size());
}

void HttpServer::Accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    pending_.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      pending_.remove(socket);
      generatedLeft_.remove(socket);
      socket->deleteLater();
    });
  }
}

void HttpServer::Read(QTcpSocket* socket) {
  if (!pending_.contains(socket)) {
    socket->readAll();  // answered already: one request per connection
    return;
  }
  QByteArray& got = pending_[socket];
  got += socket->readAll();
  const qsizetype end = got.indexOf("\r\n\r\n");
  if (end < 0) {
    return;
  }
  const QList<QByteArray> lines = got.left(end).split('\n');
  pending_.remove(socket);

  HttpRequest request;
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.rawTarget = first.value(1);
  const QUrl target = QUrl::fromEncoded("http://127.0.0.1" + request.rawTarget);
  request.path = target.path();
  request.query = QUrlQuery(target);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) {
      request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
  }
  requests_.push_back(request);

  HttpAnswer answer = fallback_;
  auto route = routes_.find(request.path);
  if (route != routes_.end()) {
    if (route->decide) {
      answer = route->decide(request);
    } else if (!route->answers.empty()) {
      answer = route->answers[std::min(route->next, route->answers.size() - 1)];
      ++route->next;
    }
  }
  emit RequestReceived(request.path);
  if (answer.stall) {
    return;
  }
  if (answer.hangUp) {
    socket->abort();
    return;
  }
  if (answer.delayMs > 0) {
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(answer.delayMs, this, [this, alive, answer] {
      if (alive) {
        Answer(alive, answer);
      }
    });
    return;
  }
  Answer(socket, answer);
}

void HttpServer::Answer(QTcpSocket* socket, const HttpAnswer& answer) {
  const qint64 length = answer.generatedBytes > 0 ? answer.generatedBytes : answer.body.size();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + Reason(answer.status) +
                    "\r\nConnection: close\r\n";
  for (const auto& [name, value] : answer.headers) {
    head += name + ": " + value + "\r\n";
  }
  if (answer.announceLength) {
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  }
  head += "\r\n";
  socket->write(head);
  if (answer.generatedBytes > 0) {
    generatedLeft_.insert(socket, answer.generatedBytes);
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { SendMore(socket); });
    SendMore(socket);
    return;
  }
  if (answer.dripMs > 0) {
    auto* drip = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = answer.body] {
      if (*sent == body.size()) {
        drip->stop();
        socket->disconnectFromHost();
        return;
      }
      socket->write(body.mid((*sent)++, 1));
    });
    drip->start(answer.dripMs);
    return;
  }
  socket->write(answer.body);
  socket->disconnectFromHost();
}

void HttpServer::SendMore(QTcpSocket* socket) {
  auto left = generatedLeft_.find(socket);
  if (left == generatedLeft_.end() || socket->bytesToWrite() > kPiece) {
    return;
  }
  if (*left == 0) {
    generatedLeft_.erase(left);
    socket->disconnectFromHost();
    return;
  }
  const qint64 piece = std::min(*left, kPiece);
  *left -= piece;
  socket->write(QByteArray(piece, 'x'));
}

}  // namespace test
