/*
 * Writes a folder of made-up film cards and posters, repeatable from a seed, for the benchmarks to
 * work on. GenerateCatalogue draws the cards from a single Rng, so one draw added, removed or
 * moved changes everything drawn after it. Posters are drawn from generators of their own and
 * leave that sequence alone. Text is put together in UTF-8 from the word lists and becomes
 * Windows-1252 only when a card is written or a title returned. Callers may first pass their
 * options through PostersFromEnvironment, and PostersText words the outcome.
 */
#include "bench/generate_catalogue.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unordered_set>

#include "cards/text/ansi.h"

namespace BenchData {
namespace {

// Small and fully determined, so every machine generates the same catalogue.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  // The state only moves on by a fixed step; the shifts and multiplications scramble a copy of it.
  // Unsigned arithmetic wraps by definition, so overflow is part of the method.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // From 0 to n - 1. n must be positive: zero would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Both ends are included: Between(2, 4) is 2 + Below(3), so 2, 3 or 4.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  // N comes from the array itself, so a list can grow without a count to update. Its length enters
  // the draw, though, so a longer list changes the generated cards.
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  std::uint64_t state_;
};

// Word lists, kept dense.
// clang-format off
const char* const kTitleStart[] = {
    "Le", "La", "Les", "L'", "Un", "Une", "The", "A", "Mon", "Notre", "Au-delà de", "Sous",
    "Retour à", "Après", "Avant", "Entre", "Dans", "Sur", "Pour", "Quand"};
// Entries of the lists must exist in Windows-1252, or ToCp1252 throws while the cards are being
// written.
const char* const kTitleWord[] = {
    "été", "nuit", "mémoire", "rivière", "étoile", "château", "forêt", "fenêtre", "rêve",
    "cœur", "dernier", "première", "océan", "île", "vérité", "ténèbres", "lumière", "désert",
    "été indien", "frère", "sœur", "garçon", "fille", "ville", "hôtel", "boulevard", "empire",
    "mystère", "voyage", "côte", "prière", "soleil", "orage", "silence", "secret", "retour",
    "chemin", "ombre", "piège", "héros", "fantôme", "Noël", "crépuscule", "aube", "légende",
    "mariée", "pêcheur", "œil", "trésor", "bête", "dragon", "night", "river", "shadow", "king",
    "queen", "war", "love", "city", "dream", "fire", "ice", "storm", "ghost", "planet", "star",
    "Paris", "Marseille", "Lyon", "Montréal", "Bruxelles", "Genève", "Tokyo", "Berlin"};
const char* const kTitleJoin[] = {"de", "du", "des", "et", "à", "sans", "avec", "of", "and",
                                  "en", "sous", "pour"};
// No name may hold a semicolon, which separates the actors on a card.
const char* const kFirstName[] = {
    "Jean", "Marie", "François", "Hélène", "Agnès", "Jérôme", "Stéphane", "Clément", "Zoé",
    "Léa", "Chloé", "Raphaël", "Noémie", "Gérard", "Isabelle", "Catherine", "Josiane", "André",
    "Benoît", "Cécile", "Daniel", "Élodie", "Frédéric", "Geneviève", "Hervé", "Inès", "Joël",
    "Laëtitia", "Michèle", "Nicolas", "Océane", "Pierre", "Renée", "Sébastien", "Thérèse",
    "Valérie", "Yves", "John", "Mary", "Robert", "Susan", "Akira", "Sofia", "Ingrid", "Björn",
    "Miloš", "Zoë", "Ángel", "José", "Maël"};
const char* const kLastName[] = {
    "Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand", "Leroy",
    "Moreau", "Simon", "Laurent", "Lefèbvre", "Michel", "Garcia", "David", "Bertrand", "Roux",
    "Vincent", "Fournier", "Morel", "Girard", "André", "Lefèvre", "Mercier", "Dupont", "Lambert",
    "Bonnet", "François", "Martinez", "Légaré", "Bélanger", "Côté", "Gagné", "Pelletier",
    "Gauthier", "Desrosiers", "Hébert", "Nuñez", "Müller", "Andersson", "Kurosawa", "O'Brien",
    "Smith", "Johnson", "Brown", "Taylor", "Šimek", "Nørgaard", "Østergaard"};
const char* const kNationality[] = {
    "France", "États-Unis", "Royaume-Uni", "Italie", "Allemagne", "Japon", "Espagne", "Canada",
    "Belgique", "Suisse", "Québec", "Corée du Sud", "Suède", "Danemark", "Mexique", "Brésil",
    "France / Italie", "États-Unis / Royaume-Uni", "France / Belgique", "Irlande", "Inde"};
const char* const kType[] = {"Drame", "Comédie", "Comédie dramatique", "Policier", "Thriller",
                             "Science-fiction", "Fantastique", "Horreur", "Western", "Animation",
                             "Documentaire", "Aventure", "Guerre", "Biographie", "Comédie musicale",
                             "Film noir", "Romance", "Action", "Espionnage", "Péplum"};
// Entries must hold no line break, since a card ends each field with one.
const char* const kSummaryWord[] = {
    "un", "une", "le", "la", "les", "des", "de", "du", "et", "qui", "que", "dans", "sur", "pour",
    "avec", "sans", "jeune", "vieux", "homme", "femme", "enfant", "famille", "père", "mère",
    "policier", "journaliste", "médecin", "soldat", "professeur", "écrivain", "peintre",
    "musicien", "décide", "découvre", "cherche", "retrouve", "quitte", "rencontre", "fuit",
    "affronte", "raconte", "tente", "village", "ville", "campagne", "guerre", "été", "hiver",
    "secret", "passé", "avenir", "amour", "vengeance", "trahison", "amitié", "mystérieux",
    "étrange", "dernière", "première", "années", "soixante", "après", "avant", "pendant",
    "où", "à", "côté", "très", "loin", "près", "mer", "forêt", "montagne", "île", "château",
    "entreprise", "crime", "enquête", "héritage", "lettre", "photographie", "voyage", "train",
    "navire", "désert", "frontière", "prison", "fête", "mariage", "deuil", "rêves", "élève",
    "sœur", "frère", "cœur", "naïf", "généreux", "ambitieux"};
// clang-format on

// The add dialog's automatic name: A-Z lowered, blanks and the characters a
// file name cannot hold turned into "_".
std::string AutomaticName(const std::string& utf8Title) {
  // Going byte by byte is sound in UTF-8: the bytes of an accented letter are all above the ASCII
  // range and never match a case below. "The night: Ombre 2" becomes "the_night__ombre_2".
  std::string name = Ansi::LowerAscii(utf8Title);
  for (char& c : name) {
    switch (c) {
      case ' ':
      case '"':
      case '*':
      case '/':
      case ':':
      case '<':
      case '>':
      case '?':
      case '\\':
      case '|':
        c = '_';
        break;
      default:
        break;
    }
  }
  return name;
}

// Only the first byte is changed, which is a whole letter only if the word begins with an ASCII
// one. The cast avoids passing a negative char.
std::string Capitalise(std::string s) {
  if (!s.empty()) {
    s[0] = static_cast<char>(Ansi::UpperAsciiChar(static_cast<unsigned char>(s[0])));
  }
  return s;
}

std::string MakeTitle(Rng& rng) {
  std::string title;
  // Two values in ten, so one title in five, take the short form.
  const int shape = rng.Below(10);
  if (shape < 2) {  // a single word, often a name
    title = Capitalise(rng.Pick(kTitleWord));
  } else {
    std::string start = rng.Pick(kTitleStart);
    // A start ending in an apostrophe joins its word directly, "L'" and "ombre" giving "L'ombre";
    // the others get a blank.
    title = start + (start.back() == '\'' ? "" : " ") + rng.Pick(kTitleWord);
    // Up to three further pairs of joining word and title word, so that lengths vary.
    const int more = rng.Below(4);
    for (int i = 0; i < more; ++i) {
      title += std::string(" ") + rng.Pick(kTitleJoin) + " " + rng.Pick(kTitleWord);
    }
  }
  // One title in twelve gets a subtitle. Its colon also gives AutomaticName a character to
  // replace.
  if (rng.Below(12) == 0) {
    title += ": ";
    title += Capitalise(rng.Pick(kTitleWord));
  }
  // One in fifteen ends in a number from 2 to 4, like a sequel.
  if (rng.Below(15) == 0) {
    title += ' ';
    title += std::to_string(rng.Between(2, 4));
  }
  return title;
}

std::string MakePerson(Rng& rng) {
  std::string first = rng.Pick(kFirstName);
  // One person in six has a double first name; nothing keeps the two halves from being equal.
  if (rng.Below(6) == 0) {
    first += '-';
    first += rng.Pick(kFirstName);
  }
  return first + " " + rng.Pick(kLastName);
}

std::string MakeSummary(Rng& rng) {
  // Counted in UTF-8 bytes, where an accented letter takes two, so the text on the card can be
  // shorter. The loop stops after the word that reaches the target, which may overshoot it a
  // little.
  const int target = rng.Between(120, 480);
  std::string text = Capitalise(rng.Pick(kSummaryWord));
  while (static_cast<int>(text.size()) < target) {
    text += rng.Below(14) == 0 ? ", " : " ";
    text += rng.Pick(kSummaryWord);
  }
  return text + ".";
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, because the last buffered bytes are only written then and a full disk
  // may show up no sooner.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

// Throws, with the text in the message, rather than write a card with characters missing.
std::string ToCp1252(const std::string& utf8) {
  std::string out;
  if (!Ansi::FromUtf8(utf8, out)) {
    throw std::runtime_error("no Windows-1252 for " + utf8);
  }
  return out;
}

std::string PosterJpeg(int width, int height, unsigned seed, int quality) {
  Rng rng(seed);
  // The colours at the top and at the bottom of the gradient.
  const int r0 = rng.Below(256), g0 = rng.Below(256), b0 = rng.Below(256);
  const int r1 = rng.Below(256), g1 = rng.Below(256), b1 = rng.Below(256);
  // The ring's centre lies between 0.3 and 0.696 of the width, the draw being at most 99; the
  // height works alike.
  const double cx = width * (0.3 + 0.4 * rng.Below(100) / 100.0);
  const double cy = height * (0.3 + 0.4 * rng.Below(100) / 100.0);
  const double radius = std::min(width, height) * 0.3;

  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // Must be in place before jpeg_create_compress, which reports its own errors through it. The
  // standard handler ends the program on a fatal error, so the calls below return no status to
  // test.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  // Left null so that the library allocates the memory and enlarges it as needed; it is freed at
  // the end of this function.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  // jpeg_set_defaults chooses its settings from the input colour space, so these fields come
  // before it, and the quality after it, or the defaults would replace it.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);

  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  std::uint32_t noise = seed | 1;
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    const double t = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      // Gradient, a ring, diagonal stripes and grain: enough detail that the
      // file is as large as a scanned poster.
      noise = noise * 1664525u + 1013904223u;
      // The top byte is used because the low bits of such a multiply-and-add sequence repeat after
      // few steps. Modulo 25 less 12 gives -12 to 12.
      const int grain = static_cast<int>((noise >> 24) % 25) - 12;
      const double d = std::hypot(x - cx, y - cy);
      // A band reaching 18 pixels to either side of the radius.
      const int ring = std::abs(d - radius) < 18 ? 90 : 0;
      // Diagonal bands 40 pixels wide: x + y from 0 to 39 adds nothing, from 40 to 79 adds 20.
      const int stripe = ((x + y) / 40) % 2 ? 20 : 0;
      // Halfway down, 100 and 200 mix to 150; ring, stripe and the strongest grain add 90, 20 and
      // 12, making 272. Clamped that is 255, where a bare cast would wrap to a dark 16.
      const auto channel = [&](int a, int b) {
        const int v = static_cast<int>(a + (b - a) * t) + ring + stripe + grain;
        return static_cast<unsigned char>(std::clamp(v, 0, 255));
      };
      row[x * 3] = channel(r0, r1);
      row[x * 3 + 1] = channel(g0, g1);
      row[x * 3 + 2] = channel(b0, b1);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // buffer and size are final only after this call, so the copy follows it. Destroying cinfo does
  // not release the buffer, hence the separate free.
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return bytes;
}

// Works on a copy; a variable that is not set leaves the options as they came in.
CatalogueOptions PostersFromEnvironment(CatalogueOptions options) {
  if (const char* size = std::getenv("OMBRELUNE_BENCH_POSTER")) {
    int width = 0;
    int height = 0;
    if (std::sscanf(size, "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
        width > 4000 || height > 6000) {
      throw std::runtime_error("OMBRELUNE_BENCH_POSTER: WIDTHxHEIGHT, e.g. 500x750");
    }
    options.posterWidth = width;
    options.posterHeight = height;
  }
  if (const char* every = std::getenv("OMBRELUNE_BENCH_POSTER_EVERY")) {
    // A negative number or text that is no number becomes 0, which means no posters, whereas a
    // malformed size throws.
    options.posterEvery = std::max(0, std::atoi(every));
  }
  return options;
}

std::string PostersText(const CatalogueOptions& options) {
  if (options.posterEvery <= 0) {
    return "no posters";
  }
  return "a " + std::to_string(options.posterWidth) + " x " + std::to_string(options.posterHeight) +
         " poster on one card in " + std::to_string(options.posterEvery);
}

// Returns the titles in Windows-1252 in the order the cards were made, repeated titles included.
// Files already in the folder are not cleared first.
std::vector<std::string> GenerateCatalogue(const std::string& dir,
                                           const CatalogueOptions& options) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  Rng rng(options.seed);

  // A few shared small posters: their bytes do not matter to the list load.
  std::vector<std::string> smallPosters;
  for (unsigned i = 0; i < 4; ++i) {
    // Four consecutive seeds give four different pictures, compressed once here and then only
    // written out for each card.
    smallPosters.push_back(
        PosterJpeg(options.posterWidth, options.posterHeight, options.seed + i, 80));
  }

  std::vector<std::string> titles;
  std::vector<std::string> utf8Titles;
  // Holds the names in lower case and without extension. As extensions vary in case, this gives
  // each card a base name of its own, and with it a poster of its own.
  std::unordered_set<std::string> names;
  titles.reserve(options.cards);
  for (int i = 0; i < options.cards; ++i) {
    std::string title;
    if (i > 10 && rng.Below(200) == 0) {
      // utf8Titles holds exactly i entries at this point, so the draw stays in range.
      title = utf8Titles[rng.Below(i)];  // a remake: same title, another card
    } else {
      title = MakeTitle(rng);
    }
    utf8Titles.push_back(title);

    std::string base = AutomaticName(title);
    // insert reports false for a name already taken. The third card titled "Le rêve" finds
    // "le_rêve" and "le_rêve_2" in use and becomes "le_rêve_3".
    for (int n = 2; !names.insert(Ansi::LowerAscii(base)).second; ++n) {
      base = AutomaticName(title) + "_" + std::to_string(n);
    }
    // One card in twenty ends in .FILM and one in .Film, so readers must match the extension
    // whatever its case.
    const int kind = rng.Below(20);
    const char* extension = kind == 0 ? ".FILM" : kind == 1 ? ".Film" : ".film";

    std::string actors;
    const int actorCount = rng.Between(2, 12);
    for (int a = 0; a < actorCount; ++a) {
      if (a > 0) {
        actors += ';';
      }
      actors += MakePerson(rng);
    }
    // A braced list is evaluated from left to right, so the draws follow the order of the fields.
    // That order is also the order of lines on the card.
    const std::string fields[8] = {title,
                                   MakePerson(rng),
                                   std::to_string(rng.Between(1920, 2024)),
                                   rng.Pick(kNationality),
                                   rng.Pick(kType),
                                   std::to_string(rng.Between(68, 210)) + " min",
                                   actors,
                                   MakeSummary(rng)};
    std::string card;
    for (const std::string& field : fields) {
      // The last field gets its line end too.
      card += ToCp1252(field) + "\r\n";
    }
    WriteFile(fs::path(dir) / (base + extension), card);
    titles.push_back(ToCp1252(title));

    const fs::path poster = fs::path(dir) / (base + ".jpg");
    if (i == 0 && options.largePoster) {
      // Takes the place of the shared poster on the first card, whatever posterEvery says.
      WriteFile(poster, PosterJpeg(1400, 2100, options.seed));
    } else if (options.posterEvery > 0 && i % options.posterEvery == 1 % options.posterEvery) {
      // The remainder 1 % posterEvery also covers a value of 1, where it is 0 and each card
      // matches; with 3, cards 1, 4, 7 and so on get a poster.
      WriteFile(poster, smallPosters[i % smallPosters.size()]);
    }
  }
  return titles;
}

}  // namespace BenchData
