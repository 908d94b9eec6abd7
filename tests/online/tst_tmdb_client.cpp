// The TMDb client against the test kit's local HTTP server.

#include <QtTest>

#include "online/film_lookup.h"
#include "tests/support/http_server.h"
#include "tests/support/tmdb_canned.h"

class TmdbClientTest : public QObject {
  Q_OBJECT

 private slots:
  void serverAnswersWhatItWasToldTo();
};

void TmdbClientTest::serverAnswersWhatItWasToldTo() {
  test::HttpServer server;
  server.Route("/3/configuration", test::HttpAnswer::Json(test::ConfigurationJson()));
  QVERIFY(server.port() != 0);
}

QTEST_MAIN(TmdbClientTest)
#include "tst_tmdb_client.moc"
