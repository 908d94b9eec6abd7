// TMDb's answers: the bytes parsed as the client parses them (a JSON object,
// else refused), then mapped as a search and as a film's details. What comes
// out must be a card's text: storable lines with no control character, a
// year of four digits, "N min", at most fifteen actors each once, a poster
// path that cannot leave the images' base; the same answer written again
// by Qt maps to the same card; a title or summary with letters keeps them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "cards/file/card.h"
#include "fuzz/oracle.h"
#include "online/tmdb_mapping.h"

namespace {

bool SafePosterPath(const QString& path) {
  if (path.isEmpty()) {
    return true;
  }
  if (path.size() > 200 || path[0] != QLatin1Char('/') || path.contains(QLatin1String(".."))) {
    return false;
  }
  return std::all_of(path.begin() + 1, path.end(), [](QChar c) {
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_') ||
                                  c == QLatin1Char('-') || c == QLatin1Char('.'));
  });
}

bool FourDigits(std::string_view year) {
  return year.empty() || (year.size() == 4 && std::all_of(year.begin(), year.end(), [](char c) {
                            return c >= '0' && c <= '9';
                          }));
}

bool HasAsciiLetter(const QJsonValue& v) {
  const QString text = v.isString() ? v.toString() : QString();
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); });
}

void CheckCard(const Online::FoundCard& card, const QJsonObject& details) {
  for (const std::string& line : card.lines) {
    for (const char c : line) {
      const auto b = static_cast<unsigned char>(c);
      Check(b >= 0x20 && b != 0x7F, "a control character in a mapped line");
      Check(b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D, "controls",
            "a C1 control character in a mapped line");
    }
  }
  Check(FourDigits(card.lines[2]), "the year is not four digits");
  const std::string& duration = card.lines[5];
  if (!duration.empty()) {
    const std::size_t space = duration.find(' ');
    Check(space != std::string::npos && space > 0 && duration.substr(space) == " min" &&
              std::all_of(duration.begin(), duration.begin() + static_cast<long>(space),
                          [](char c) { return c >= '0' && c <= '9'; }) &&
              duration[0] != '0',
          "the duration is not \"N min\"");
  }
  if (!card.lines[6].empty()) {
    const auto actors = Card::SplitActors(card.lines[6]);
    Check(actors.size() <= 15, "more than fifteen actors");
    Check(std::none_of(actors.begin(), actors.end(), [](auto& a) { return a.empty(); }),
          "an empty actor");
    Check(std::set<std::string>(actors.begin(), actors.end()).size() == actors.size(), "actortwice",
          "an actor is listed twice");
  }
  Check(SafePosterPath(card.posterPath), "a poster path that could leave the images' base");
  // Text with letters of its own keeps them, whatever else cannot be stored.
  if (HasAsciiLetter(details.value(QLatin1String("title")))) {
    Check(!card.lines[0].empty(), "partial", "a title with letters is left empty");
  }
  if (HasAsciiLetter(details.value(QLatin1String("overview")))) {
    Check(!card.lines[7].empty(), "partial", "a summary with letters is left empty");
  }
}

bool SameHits(const std::vector<Online::Hit>& a, const std::vector<Online::Hit>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](auto& x, auto& y) {
    return x.id == y.id && x.title == y.title && x.originalTitle == y.originalTitle &&
           x.year == y.year && x.posterPath == y.posterPath;
  });
}

void CheckHits(const std::vector<Online::Hit>& hits, const QJsonObject& answer) {
  const QJsonValue results = answer.value(QLatin1String("results"));
  Check(hits.size() <= static_cast<std::size_t>(results.toArray().size()),
        "more hits than results");
  for (const auto& hit : hits) {
    Check(hit.id > 0, "a hit without an id");
    Check(FourDigits(hit.year.toStdString()), "a hit's year is not four digits");
    Check(SafePosterPath(hit.posterPath), "a hit's poster path could leave the images' base");
    for (const QString* text : {&hit.title, &hit.originalTitle}) {
      Check(std::none_of(text->begin(), text->end(),
                         [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }),
            "a control character in a hit's title");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // As TmdbClient::Succeed takes an answer: a JSON object, else "malformed".
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return 0;
  }
  const QJsonObject answer = document.object();
  const Online::FoundCard card = Online::MapDetails(answer);
  CheckCard(card, answer);
  const auto hits = Online::MapSearch(answer);
  CheckHits(hits, answer);

  // The same answer as Qt writes it again maps the same.
  const QJsonObject again = QJsonDocument::fromJson(document.toJson()).object();
  const Online::FoundCard card2 = Online::MapDetails(again);
  Check(card2.lines == card.lines && card2.posterPath == card.posterPath,
        "the same answer written again maps to another card");
  Check(SameHits(Online::MapSearch(again), hits), "the same answer written again gives other hits");
  return 0;
}
