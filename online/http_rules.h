#pragma once

// The rules of HTTP the client keeps, apart from the network so that they
// can be tried alone: how long a "429 Too Many Requests" asks to wait, and
// where a redirection may lead.

#include <QByteArray>
#include <QDateTime>
#include <QUrl>

namespace Online {

// An HTTP date in any form HTTP allows: IMF-fixdate ("Sun, 06 Nov 1994
// 08:49:37 GMT"), the obsolete RFC 850 ("Sunday, 06-Nov-94 08:49:37 GMT",
// its two-digit year taken within 50 years of `now`) and asctime ("Sun Nov
// 6 08:49:37 1994"), and RFC 2822 with a numeric zone; invalid otherwise.
QDateTime HttpDate(const QByteArray& text, const QDateTime& now);

// The wait a Retry-After value asks, from `now`: a number of seconds or an
// HTTP date; within 0 and `capMs`; 1 s when it says nothing readable.
int RetryAfterMs(const QByteArray& value, const QDateTime& now, int capMs);

// A redirection is followed only where the request went: the same scheme,
// host and port, so that the key never goes anywhere else.
bool SameOrigin(const QUrl& from, const QUrl& to);

}  // namespace Online
