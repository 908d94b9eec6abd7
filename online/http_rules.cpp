#include "online/http_rules.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <array>

namespace Online {

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int MonthOf(const QString& name) {
  for (int i = 0; i < 12; ++i) {
    if (name == QLatin1String(kMonths[i])) {
      return i + 1;
    }
  }
  return 0;
}

QDateTime Utc(int year, int month, int day, int hour, int minute, int second) {
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) {
    return {};
  }
  return QDateTime(date, time, QTimeZone::utc());
}

}  // namespace

QDateTime HttpDate(const QByteArray& text, const QDateTime& now) {
  const QString value = QString::fromLatin1(text).trimmed();
  static const QRegularExpression imf(
      "^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\\d{2}) ([A-Z][a-z]{2}) (\\d{4}) "
      "(\\d{2}):(\\d{2}):(\\d{2}) GMT$");
  static const QRegularExpression rfc850(
      "^(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), "
      "(\\d{2})-([A-Z][a-z]{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2}) GMT$");
  static const QRegularExpression asctime(
      "^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun) ([A-Z][a-z]{2}) (\\d{2}| \\d) "
      "(\\d{2}):(\\d{2}):(\\d{2}) (\\d{4})$");
  const auto number = [](const QRegularExpressionMatch& m, int i) {
    return m.captured(i).trimmed().toInt();
  };
  if (const QRegularExpressionMatch m = imf.match(value); m.hasMatch()) {
    return Utc(number(m, 3), MonthOf(m.captured(2)), number(m, 1), number(m, 4), number(m, 5),
               number(m, 6));
  }
  if (const QRegularExpressionMatch m = rfc850.match(value); m.hasMatch()) {
    // A year more than 50 years ahead is the last one of its two digits.
    const int thisYear = now.toUTC().date().year();
    int year = thisYear - thisYear % 100 + number(m, 3);
    if (year > thisYear + 50) {
      year -= 100;
    }
    return Utc(year, MonthOf(m.captured(2)), number(m, 1), number(m, 4), number(m, 5),
               number(m, 6));
  }
  if (const QRegularExpressionMatch m = asctime.match(value); m.hasMatch()) {
    return Utc(number(m, 6), MonthOf(m.captured(1)), number(m, 2), number(m, 3), number(m, 4),
               number(m, 5));
  }
  // Not HTTP's, but servers send it: RFC 2822 with a numeric zone (without
  // one, Qt would take the local time for it).
  static const QRegularExpression zone(" [+-]\\d{4}$");
  return zone.match(value).hasMatch() ? QDateTime::fromString(value, Qt::RFC2822Date) : QDateTime();
}

int RetryAfterMs(const QByteArray& value, const QDateTime& now, int capMs) {
  const QByteArray text = value.trimmed();
  const long long cap = std::max(capMs, 0);
  long long seconds = 1;
  bool ok = false;
  const long long asked = text.toLongLong(&ok);
  if (ok) {
    seconds = asked;
  } else if (!text.isEmpty() &&
             std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    seconds = cap / 1000 + 1;  // more digits than a number holds
  } else if (const QDateTime when = HttpDate(text, now); when.isValid()) {
    seconds = now.secsTo(when);
  }
  // Bounded in seconds first: a year in milliseconds would overflow.
  const long long ms = std::clamp<long long>(seconds, 0, cap / 1000 + 1) * 1000;
  return static_cast<int>(std::min(ms, cap));
}

bool SameOrigin(const QUrl& from, const QUrl& to) {
  const auto port = [](const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https")  ? 443
                    : url.scheme() == QLatin1String("http") ? 80
                                                            : -1);
  };
  return from.isValid() && to.isValid() && !from.host().isEmpty() &&
         from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0 &&
         from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && port(from) == port(to) &&
         port(from) > 0 && to.userInfo().isEmpty();
}

}  // namespace Online
