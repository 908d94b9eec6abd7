#pragma once

// What the GCstar and Tellico readers share. The pictures a collection
// names are read from its own folder tree only: the name is resolved through
// every symbolic link, and taken only when what it reaches still lies under
// that folder.

#include <string>
#include <vector>

namespace Exchange {

// The real path of `name` (relative to `root`, or absolute) when it is a
// file under `root`; otherwise "" and, in `note`, the French reason for the
// film's card ("l'affiche « x » sort du dossier de la collection, ...").
std::string PictureInside(const std::string& root, const std::string& name, std::string& note);

// Whether an .xml file is a GCstar collection (its root is <collection>)
// rather than a Tellico one.
bool IsGcstarXml(const std::string& path);

// Text without its spaces, tabs and line ends at either end.
std::string Trimmed(const std::string& text);

// A duration as cards write it: a bare number of minutes ("161") becomes
// "161 min"; any other text stays as it is.
std::string DurationText(const std::string& text);

// The items with `separator` between them.
std::string Join(const std::vector<std::string>& items, const std::string& separator);

// GCstar's older actors attribute, "Name (Role), Name (Role)": the names,
// without their roles.
std::vector<std::string> SplitGcstarActors(const std::string& list);

// A list in one of GCstar's attributes, its countries or genres: parted by
// ",", ";" or "/" (Tellico's GCstar export writes "USA / Royaume-Uni").
std::vector<std::string> SplitGcstarList(const std::string& list);

}  // namespace Exchange
