#pragma once

// TMDb's answers (API v3) read strictly: a missing or wrongly typed field
// leaves that field empty, never a crash. No network here.

#include <QJsonObject>
#include <QString>
#include <vector>

#include "online/film_lookup.h"

namespace Online {

// The results of GET /search/movie; a result without a numeric id is left out.
std::vector<Hit> MapSearch(const QJsonObject& answer);

// GET /movie/{id}?append_to_response=credits onto the eight lines: title;
// directors joined ", "; year; countries in French joined ", "; genres
// joined ", "; "N min"; at most 15 actors in their billing order, each
// once, joined ";"; the summary on one line. No line holds a control
// character; every line goes through Ansi::ToStorableDropping.
FoundCard MapDetails(const QJsonObject& details);

// The French name of an ISO 3166-1 country code ("DE" -> "Allemagne"), or
// of a country gone ("SU", "DDDE" -> "Union soviétique", "Allemagne de
// l'Est"); "" for anything else ICU does not know.
QString FrenchCountryName(const QString& iso);

}  // namespace Online
