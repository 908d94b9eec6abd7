#include "online/tmdb_mapping.h"

namespace Online {

std::vector<Hit> MapSearch(const QJsonObject&) { return {}; }

FoundCard MapDetails(const QJsonObject&) { return {}; }

QString FrenchCountryName(const QString&) { return QString(); }

}  // namespace Online
