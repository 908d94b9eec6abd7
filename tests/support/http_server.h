#pragma once

// A local HTTP/1.1 server on 127.0.0.1 (a random port) standing in for an
// online service: answers routed by path, each with its status, headers,
// body, an added delay, or none at all (a stalled server); it records every
// request so that a test can check what was asked and how. One answer per
// connection ("Connection: close"), as simple as the clients need.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace test {

struct HttpAnswer {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;  // Content-Length is added
  QByteArray body;
  int delayMs = 0;      // before the first byte
  bool stall = false;   // never answers, keeps the connection open
  bool hangUp = false;  // closes the connection without a byte
  int dripMs = 0;       // the body one byte at a time, at this pace
  // A body of this many bytes made on the fly (a huge answer), sent in
  // pieces as the client reads them.
  qint64 generatedBytes = 0;
  bool announceLength = true;  // without, the body ends when the connection closes

  void AddHeader(const QByteArray& name, const QByteArray& value);

  static HttpAnswer Json(const QByteArray& json, int status = 200);
  static HttpAnswer Jpeg(const QByteArray& jpeg);
  static HttpAnswer Redirect(const QString& location, int status = 302);
  static HttpAnswer TooManyRequests(int retryAfterSeconds);
  static HttpAnswer Stalled();
  static HttpAnswer HungUp();
  static HttpAnswer Huge(qint64 bytes, const QByteArray& contentType, bool announceLength);
};

struct HttpRequest {
  QByteArray method;
  QString path;
  QUrlQuery query;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray rawTarget;                  // as the request line gave it
};

class HttpServer : public QObject {
  Q_OBJECT

 public:
  explicit HttpServer(QObject* parent = nullptr);
  ~HttpServer() override;

  quint16 port() const;
  // "http://127.0.0.1:<port>" + path
  QUrl Url(const QString& path = QString()) const;

  // Answers for `path`, served in turn; the last one repeats.
  void Route(const QString& path, std::vector<HttpAnswer> answers);
  void Route(const QString& path, HttpAnswer answer);
  // Decides every answer of a path from the request.
  void Route(const QString& path, std::function<HttpAnswer(const HttpRequest&)> answer);
  // Every path without a route gets this (404 unless set).
  void SetFallback(HttpAnswer answer);

  std::vector<HttpRequest> Requests() const;
  std::vector<HttpRequest> RequestsTo(const QString& path) const;
  void ClearRequests();
  // Connections open now (a stalled one stays until the client leaves).
  int OpenConnections() const;

 signals:
  void RequestReceived(const QString& path);

 private:
  void Accept();
  void Read(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const HttpAnswer& answer);
  void SendMore(QTcpSocket* socket);

  QTcpServer* server_;
  struct PathRoute {
    std::vector<HttpAnswer> answers;
    std::size_t next = 0;
    std::function<HttpAnswer(const HttpRequest&)> decide;
  };
  QMap<QString, PathRoute> routes_;
  HttpAnswer fallback_;
  std::vector<HttpRequest> requests_;
  QMap<QTcpSocket*, QByteArray> pending_;    // bytes read, request not complete yet
  QMap<QTcpSocket*, qint64> generatedLeft_;  // huge bodies still to send
};

}  // namespace test
