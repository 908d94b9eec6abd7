#pragma once

// What screen readers hear.

#include <QLabel>
#include <QString>

// A label that shows a value (a card field, a status panel) is heard as
// "<name> : <value>", the value read from the label each time it is asked,
// or as "<name>" alone while it is empty. Its hint stays its description.
void SetValueName(QLabel* label, const QString& name);
