#include "online/film_lookup.h"

namespace Online {

Endpoints Endpoints::FromEnvironment() {
  return Endpoints{QUrl("https://api.themoviedb.org/3"), QUrl("https://image.tmdb.org/t/p")};
}

bool Endpoints::Allows(const QUrl&) const { return false; }

TmdbClient::TmdbClient(QString, Endpoints, QObject* parent) : QObject(parent) {}

TmdbClient::~TmdbClient() = default;

void TmdbClient::Search(const QString&, const QString&) {}

void TmdbClient::Details(std::int64_t) {}

void TmdbClient::Poster(const QString&, const QString&) {}

void TmdbClient::Cancel() {}

bool TmdbClient::Busy() const { return false; }

}  // namespace Online
