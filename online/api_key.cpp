#include "online/film_lookup.h"

namespace Online {

QString StoredApiKey() { return QString(); }

void StoreApiKey(const QString&) {}

}  // namespace Online
