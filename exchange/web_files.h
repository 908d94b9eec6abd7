#pragma once

// The files of a web catalogue being built aside: each written with one
// open, write and close, relative to its folder's descriptor, and never
// synced one by one: the whole folder is renamed into place once complete.

#include <string>
#include <string_view>

namespace Exchange {

class WebFolder {
 public:
  enum Sub { kRoot, kPages, kPosters, kThumbnails };

  // Makes films/, affiches/ and vignettes/ in `root` (an existing, empty
  // folder) and opens the four; throws ExportError.
  explicit WebFolder(const std::string& root);
  ~WebFolder();
  WebFolder(const WebFolder&) = delete;
  WebFolder& operator=(const WebFolder&) = delete;

  // A new file `name` in `sub` holding `bytes`; throws ExportError. Safe to
  // call from several threads at once.
  void Put(Sub sub, const std::string& name, std::string_view bytes) const;

 private:
  void CloseAll();

  std::string root_;
  int folders_[4] = {-1, -1, -1, -1};
};

}  // namespace Exchange
