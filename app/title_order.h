#pragma once

// How the film list orders titles: by the user's locale, case ignored.

#include <QCollator>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

// The collator of the film list: the user's locale, or French without one.
QCollator TitleCollator();

// The shown part of a Windows-1252 title as text.
QString TitleText(const std::string& ansi);

// The indices of `titles` in the collator's order; equal titles keep their
// order. Same order as sorting by TitleCollator() keys, with far less memory.
std::vector<std::size_t> TitleOrder(const std::vector<std::string>& titles);
