#include "catalogue/same_film.h"

#include <algorithm>

#include "cards/file/film_files.h"
#include "cards/file/op_film.h"
#include "cards/folder/film_dir.h"
#include "cards/search/facets.h"
#include "cards/search/fold.h"
#include "cards/search/title_key.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"

namespace {

bool Excepted(const Catalogue& catalogue, const std::string& file,
              const std::vector<std::string>& except) {
  for (const std::string& path : except) {
    if (!path.empty() && FilmFiles::SameFile(catalogue.CardPath(file), path)) {
      return true;
    }
  }
  return false;
}

}  // namespace

SameFilm FindSameFilm(Catalogue& catalogue, const Card::Lines& lines,
                      const std::vector<std::string>& except) {
  const std::string_view year = FilmSearch::FilmYear(lines[0], lines[FilmSearch::kYearLine]);
  const std::string key = FilmSearch::TitleKey(lines[0]);
  if (year.empty() || key.empty()) {
    return {};
  }
  CatalogueSearch& search = catalogue.Search();
  if (!search.NothingRead()) {
    return search.Visit([&](const FilmSearch::Index& index) -> SameFilm {
      if (index.folder != catalogue.FilmPath()) {
        return {};  // another folder's reading
      }
      for (const std::uint32_t id : FilmSearch::SameFilm(index, lines[0], year)) {
        const FilmSearch::Shown shown = index.Show(id);
        const std::string file(shown.file);
        if (!Excepted(catalogue, file, except)) {
          return {file, std::string(shown.title)};
        }
      }
      return {};
    });
  }
  // Nothing read: the titles tell which few cards to read.
  for (const Catalogue::EntryId id : catalogue.Entries()) {
    const std::string& title = catalogue.Title(id);
    if (FilmSearch::TitleKey(title) != key) {
      continue;
    }
    const std::string file = catalogue.FindFilmByTitle(title);
    if (file.empty() || Excepted(catalogue, file, except)) {
      continue;
    }
    try {
      const Card::Lines card = Card::ReadCard(catalogue.CardPath(file), 64);
      if (FilmSearch::FilmYear(card[0], card[FilmSearch::kYearLine]) == year) {
        return {file, title};
      }
    } catch (const Op_Film::InOutError&) {
      // A card that cannot be read is no film to warn of.
    }
  }
  return {};
}

PriorFilms::PriorFilms(const Catalogue& catalogue) : folder_(catalogue.FilmPath()) {
  catalogue.ForEachCard([this](std::string_view file, const std::string& title) {
    Prior prior;
    prior.file = std::string(file);
    prior.key = FilmSearch::MakeFilmKey(title, "", "");
    byTitle_[prior.key.title].push_back(std::move(prior));
  });
  for (auto& [title, priors] : byTitle_) {
    std::sort(priors.begin(), priors.end(),
              [](const Prior& a, const Prior& b) { return FilmDir::ListingLess(a.file, b.file); });
  }
}

std::string PriorFilms::Match(const Card::Lines& lines) {
  if (byTitle_.empty()) {
    return {};  // an import into an empty folder computes no key
  }
  const FilmSearch::FilmKey wanted =
      FilmSearch::MakeFilmKey(lines[0], lines[FilmSearch::kYearLine], lines[1]);
  const auto found = byTitle_.find(wanted.title);
  if (found == byTitle_.end()) {
    return {};
  }
  for (Prior& prior : found->second) {
    if (prior.taken) {
      continue;
    }
    if (!prior.read) {
      prior.read = true;
      try {
        const Card::Lines card = Card::ReadCard(folder_ + prior.file, 4096);
        prior.key = FilmSearch::MakeFilmKey(card[0], card[FilmSearch::kYearLine], card[1]);
      } catch (const Op_Film::InOutError&) {
        // Gone or unreadable since the load: no film to match.
        prior.taken = true;
        continue;
      }
    }
    if (FilmSearch::IsSameFilm(prior.key, wanted)) {
      prior.taken = true;
      return prior.file;
    }
  }
  return {};
}
