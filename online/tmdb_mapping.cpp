#include "online/tmdb_mapping.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <string>

namespace Online {

namespace {

constexpr int kMaxActors = 15;

QString StringField(const QJsonObject& object, const char* name) {
  const QJsonValue v = object.value(QLatin1String(name));
  return v.isString() ? v.toString() : QString();
}

QJsonArray ArrayField(const QJsonObject& object, const char* name) {
  const QJsonValue v = object.value(QLatin1String(name));
  return v.isArray() ? v.toArray() : QJsonArray();
}

// A whole number within `limit`, else nothing.
bool WholeNumber(const QJsonValue& v, double limit, std::int64_t* out) {
  if (!v.isDouble()) {
    return false;
  }
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > limit) {
    return false;
  }
  *out = static_cast<std::int64_t>(d);
  return true;
}

// Outside text on one line: control characters (a line end, byte 26 that
// ends a card's text) become spaces, and runs of spaces one.
QString OneLine(QString text) {
  for (QChar& c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator) {
      c = QLatin1Char(' ');
    }
  }
  return text.simplified();
}

// A poster's path as TMDb gives it ("/abc.jpg"): anything else could
// reach another address once put after the images' base.
QString PosterPathOf(const QJsonObject& object) {
  const QString path = StringField(object, "poster_path");
  if (path.size() < 2 || path.size() > 200 || path[0] != QLatin1Char('/')) {
    return QString();
  }
  for (qsizetype i = 1; i < path.size(); ++i) {
    const char16_t c = path[i].unicode();
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
    if (!plain) {
      return QString();
    }
  }
  return path.contains(QStringLiteral("..")) ? QString() : path;
}

QString YearOf(const QString& date) {
  if (date.size() < 4) {
    return QString();
  }
  for (int i = 0; i < 4; ++i) {
    if (date[i] < QLatin1Char('0') || date[i] > QLatin1Char('9')) {
      return QString();
    }
  }
  return date.left(4);
}

// The "name" of every object of `array`, each on one line, empty ones left out.
QStringList Names(const QJsonArray& array) {
  QStringList names;
  for (const QJsonValue& item : array) {
    const QString name = OneLine(StringField(item.toObject(), "name"));
    if (!name.isEmpty()) {
      names.append(name);
    }
  }
  return names;
}

QString Directors(const QJsonObject& details) {
  const QJsonValue credits = details.value(QLatin1String("credits"));
  QStringList names;
  for (const QJsonValue& member : ArrayField(credits.toObject(), "crew")) {
    const QJsonObject person = member.toObject();
    if (StringField(person, "job") == QLatin1String("Director")) {
      const QString name = OneLine(StringField(person, "name"));
      if (!name.isEmpty() && !names.contains(name)) {
        names.append(name);
      }
    }
  }
  return names.join(QStringLiteral(", "));
}

QString Countries(const QJsonObject& details) {
  QStringList names;
  for (const QJsonValue& item : ArrayField(details, "production_countries")) {
    const QJsonObject country = item.toObject();
    QString name = FrenchCountryName(StringField(country, "iso_3166_1"));
    if (name.isEmpty()) {
      name = OneLine(StringField(country, "name"));  // a code ICU does not know
    }
    if (!name.isEmpty()) {
      names.append(name);
    }
  }
  return names.join(QStringLiteral(", "));
}

QString Runtime(const QJsonObject& details) {
  std::int64_t minutes = 0;
  if (!WholeNumber(details.value(QLatin1String("runtime")), 100000, &minutes) || minutes <= 0) {
    return QString();
  }
  return QStringLiteral("%1 min").arg(minutes);
}

// The cast in billing order; members without a usable order come last, as listed.
QString Actors(const QJsonObject& details) {
  struct Actor {
    std::int64_t order;
    QString name;
  };
  std::vector<Actor> actors;
  const QJsonValue credits = details.value(QLatin1String("credits"));
  for (const QJsonValue& member : ArrayField(credits.toObject(), "cast")) {
    const QJsonObject person = member.toObject();
    // A ";" inside a name would split it in two on the card.
    QString name = OneLine(StringField(person, "name").replace(QLatin1Char(';'), QLatin1Char(',')));
    if (name.isEmpty()) {
      continue;
    }
    std::int64_t order = 0;
    if (!WholeNumber(person.value(QLatin1String("order")), 1e9, &order)) {
      order = static_cast<std::int64_t>(2e9);
    }
    actors.push_back({order, std::move(name)});
  }
  std::stable_sort(actors.begin(), actors.end(),
                   [](const Actor& a, const Actor& b) { return a.order < b.order; });
  QStringList names;
  for (const Actor& actor : actors) {
    if (names.size() == kMaxActors) {
      break;
    }
    names.append(actor.name);
  }
  return names.join(QLatin1Char(';'));
}

}  // namespace

QString FrenchCountryName(const QString& iso) {
  if (iso.size() != 2 || !iso[0].isUpper() || !iso[1].isUpper() || iso[0].unicode() > 'Z' ||
      iso[1].unicode() > 'Z') {
    return QString();
  }
  const icu::Locale country("", iso.toLatin1().constData());
  icu::UnicodeString name;
  country.getDisplayCountry(icu::Locale("fr"), name);
  const QString french =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(name.getBuffer()), name.length());
  // ICU gives the code back for a country it does not know.
  return french == iso ? QString() : french;
}

std::vector<Hit> MapSearch(const QJsonObject& answer) {
  std::vector<Hit> hits;
  for (const QJsonValue& item : ArrayField(answer, "results")) {
    const QJsonObject film = item.toObject();
    Hit hit;
    if (!WholeNumber(film.value(QLatin1String("id")), 9e15, &hit.id) || hit.id <= 0) {
      continue;  // nothing could fetch its details
    }
    hit.title = OneLine(StringField(film, "title"));
    hit.originalTitle = OneLine(StringField(film, "original_title"));
    hit.year = YearOf(StringField(film, "release_date"));
    hit.posterPath = PosterPathOf(film);
    hits.push_back(std::move(hit));
  }
  return hits;
}

FoundCard MapDetails(const QJsonObject& details) {
  const std::array<QString, Card::LineCount> fields = {
      OneLine(StringField(details, "title")),
      Directors(details),
      YearOf(StringField(details, "release_date")),
      Countries(details),
      Names(ArrayField(details, "genres")).join(QStringLiteral(", ")),
      Runtime(details),
      Actors(details),
      OneLine(StringField(details, "overview")),
  };
  FoundCard card;
  for (int i = 0; i < Card::LineCount; ++i) {
    // toStdU32String makes a lone surrogate U+FFFD, which has no storable
    // form (UTF-8 would make it "?").
    const std::u32string text = fields[i].toStdU32String();
    Ansi::Storable storable = Ansi::ToStorable(std::u32string_view(text));
    if (storable.ok()) {
      card.lines[i] = std::move(storable.bytes);
    }
    card.replaced[i] = std::move(storable.replaced);
    card.unstorable[i] = std::move(storable.unstorable);
  }
  card.posterPath = PosterPathOf(details);
  return card;
}

}  // namespace Online
