#pragma once

// Modal message boxes of the four kinds, the input box, the application
// title, and hooks through which tests answer them. Their texts are shown
// with control characters escaped (Printable, platform/printable.h).

#include <QString>
#include <functional>
#include <optional>

namespace Msg {

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

enum class Kind {
  Error,         // "Erreur", error icon, OK
  Information,   // "Information", information icon, OK
  Warning,       // "Avertissement", warning icon, OK
  Confirmation,  // "Confirmation", question icon, "&Oui" / "&Non"
  Plain,         // application title, no icon, OK
  TopLevel,      // application title, error icon, OK (the guard's box)
};

void Error(const QString& text);
void Information(const QString& text);
void Warning(const QString& text);
bool Confirm(const QString& text);  // true for "&Oui"
void Plain(const QString& text);
void TopLevelError(const QString& message);  // adds "." when the last code is above 46

// Caption, prompt, initial text, "OK" and "Annuler"; cancelling hands back
// the initial text.
QString InputBox(const QString& caption, const QString& prompt, const QString& initial);

// While boxes are held, every box but the confirmation waits, in order,
// until the held boxes are released: the boxes of the start-up wait until
// the main window is on screen, so that none stands alone.
void HoldBoxes(bool hold);
void ReleaseBoxes();  // stops holding too

// Test hooks. With a hook set no box is shown: the hook sees what would be
// shown and answers it (message: true = OK/"&Oui"; input: nullopt = Annuler).
struct Shown {
  Kind kind;
  QString caption;
  QString text;
};
using MessageHook = std::function<bool(const Shown&)>;
using InputHook = std::function<std::optional<QString>(
    const QString& caption, const QString& prompt, const QString& initial)>;
void SetMessageHook(MessageHook hook);  // empty function: real boxes again
void SetInputHook(InputHook hook);

}  // namespace Msg
