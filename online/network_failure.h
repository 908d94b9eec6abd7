#pragma once

// The French sentence for a request that got no answer from the server at
// all (a name that does not resolve, a refused connection, a proxy that
// fails...): what the user reads in the lookup dialog.

#include <QNetworkReply>
#include <QString>

namespace Online {

QString NetworkFailureMessage(QNetworkReply::NetworkError error);

}  // namespace Online
