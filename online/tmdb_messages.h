#pragma once

// What the user reads when a look-up fails: one sentence each, never the
// address asked (it may hold the key) nor Qt's own error text.

#include <QString>

namespace Online::Message {

inline QString NoKey() {
  return QStringLiteral(
      "Aucune clé d'API TMDb n'est enregistrée : indiquez la vôtre pour chercher sur Internet.");
}
inline QString KeyMalformed() {
  return QStringLiteral(
      "La clé d'API TMDb enregistrée n'a pas la forme d'une clé : indiquez-la de nouveau.");
}
inline QString KeyRefused() {
  return QStringLiteral("TMDb a refusé la clé d'API : vérifiez-la ou indiquez-en une autre.");
}
inline QString TooManyRequests() {
  return QStringLiteral("TMDb reçoit trop de demandes : réessayez dans un moment.");
}
inline QString NoNetwork() {
  return QStringLiteral("Impossible de joindre TMDb : vérifiez la connexion à Internet.");
}
inline QString HostNotFound() {
  return QStringLiteral("Le serveur de TMDb est introuvable : vérifiez la connexion à Internet.");
}
inline QString ConnectionRefused() {
  return QStringLiteral("Le serveur de TMDb refuse la connexion : réessayez plus tard.");
}
inline QString Proxy() {
  return QStringLiteral(
      "Impossible de joindre TMDb par le serveur mandataire (proxy) du système : vérifiez "
      "les réglages du réseau.");
}
inline QString Secure() {
  return QStringLiteral(
      "La connexion sécurisée avec TMDb a échoué : vérifiez la date de l'ordinateur et le réseau.");
}
inline QString ServerError(int status) {
  return QStringLiteral("Le serveur de TMDb est en difficulté (erreur %1) : réessayez plus tard.")
      .arg(status);
}
inline QString RequestRefused(int status) {
  return QStringLiteral("TMDb a refusé la demande (erreur %1).").arg(status);
}
inline QString NotJpeg() {
  return QStringLiteral("L'affiche reçue de TMDb n'est pas une image JPEG lisible.");
}
inline QString AnswerTooBig() {
  return QStringLiteral("La réponse de TMDb dépasse 5 Mo : elle a été refusée.");
}
inline QString PosterTooBig() {
  return QStringLiteral("L'affiche reçue de TMDb dépasse 20 Mo : elle a été refusée.");
}
inline QString Timeout() {
  return QStringLiteral("TMDb ne répond pas (rien reçu en 10 secondes) : réessayez plus tard.");
}
inline QString TooSlow() {
  return QStringLiteral("TMDb répond trop lentement (plus de 30 secondes) : réessayez plus tard.");
}
inline QString RedirectRefused() {
  return QStringLiteral(
      "TMDb a voulu renvoyer la demande vers un autre site : elle a été refusée.");
}
inline QString AddressRefused() {
  return QStringLiteral(
      "Adresse refusée : Ombrelune ne s'adresse qu'à TMDb, et seulement en HTTPS.");
}
inline QString Malformed() {
  return QStringLiteral("La réponse de TMDb est illisible : ce n'est pas du JSON attendu.");
}
inline QString Failed() {
  return QStringLiteral("La demande à TMDb a échoué : réessayez plus tard.");
}

}  // namespace Online::Message
