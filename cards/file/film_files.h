#pragma once

// File rules shared by the card routines, the card dialogs and the
// catalogue window's commands. Paths are native; failures throw
// Op_Film::InOutError.

#include <string>

namespace FilmFiles {

// A regular file (or a link to one) at exactly this path; never a folder.
bool IsFile(const std::string& path);

bool SameFile(const std::string& a, const std::string& b);

// Throws when the file cannot be opened for reading.
void CheckReadable(const std::string& path);

// Throws, as a copy onto it would, when `path` is a folder, a read-only
// file (no write permission bit, even for root) or not a regular file (a
// FIFO, socket or device); nothing there is fine.
void CheckWritable(const std::string& path);

// Erases a file; throws on failure, and with code 5 for a read-only file.
void Erase(const std::string& path);

// The folder part of a path, with its trailing "/" ("" for a bare name).
std::string FolderOf(const std::string& path);
// The file name without its folder.
std::string BaseName(const std::string& path);

}  // namespace FilmFiles
