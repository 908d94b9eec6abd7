#include "exchange/collection_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "exchange/zip_reader.h"

namespace Exchange {

namespace {

std::string RealPath(const std::string& path, int* error = nullptr) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (error != nullptr) {
    *error = real ? 0 : errno;
  }
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

std::string PictureInside(const std::string& root, const std::string& name, std::string& note) {
  const std::string shown = "l'affiche « " + Zip::Printable(name) + " »";
  const std::string without = ", la fiche est écrite sans elle";
  const std::string realRoot = RealPath(root);
  if (realRoot.empty() || name.empty() || name.find('\0') != std::string::npos) {
    note = shown + " est introuvable" + without;
    return {};
  }
  int error = 0;
  const std::string real = RealPath(name.front() == '/' ? name : root + "/" + name, &error);
  if (real.empty()) {
    note = shown + (error == ENOENT || error == ENOTDIR ? " est introuvable" : " est illisible") +
           without;
    return {};
  }
  const std::string prefix = realRoot == "/" ? realRoot : realRoot + "/";
  if (real.compare(0, prefix.size(), prefix) != 0) {
    note = shown + " sort du dossier de la collection" + without;
    return {};
  }
  struct stat info {};
  if (stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    note = shown + " n'est pas un fichier" + without;
    return {};
  }
  return real;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace Exchange
