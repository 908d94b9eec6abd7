#include "exchange/sources.h"

namespace Exchange {

std::unique_ptr<Source> OpenTellico(const std::string& path) {
  throw SourceError("Les fichiers Tellico ne sont pas encore pris en charge : « " + path + " ».");
}

}  // namespace Exchange
