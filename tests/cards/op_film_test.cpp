/*
 * Runs the Op_Film functions on real files and checks both the bytes left on disk and the way
 * failures are reported. Most failures arrive as an InOutError whose code is translated from the
 * system's errno, while CopyFilmFile returns 1 for a missing source and 2 for a copy that ran out
 * of room. Cards are read and written as eight numbered lines, and a write normalises the whole
 * card. Many tests also list the folder afterwards, since a failed or finished operation must
 * leave no extra file behind.
 */
#include "cards/file/op_film.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/files.h"
#include "tests/support/full_disk.h"

namespace {

// Gives the code of the InOutError thrown, or 0 when nothing is thrown. Other exceptions pass
// through and make GoogleTest fail the test.
int CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Op_Film::InOutError& e) {
    return e.code();
  }
  return 0;
}

TEST(InOutError, CarriesCodeAndFrenchText) {
  struct Case {
    int code;
    const char* text;
  };
  // Codes without a text of their own, such as 32 and 1005, fall back to "Erreur E/S" and the
  // number.
  const Case cases[] = {
      {2, "Fichier introuvable"},
      {3, "Nom de fichier incorrect"},
      {4, "Trop de fichiers ouverts"},
      {5, "Accès au fichier refusé"},
      {100, "Lecture au delà de la fin de fichier"},
      {101, "Disque plein"},
      {106, "Saisie numérique incorrecte"},
      {1005, "Erreur E/S 1005"},
      {32, "Erreur E/S 32"},
  };
  for (const auto& c : cases) {
    const Op_Film::InOutError e(c.code);
    EXPECT_EQ(e.code(), c.code);
    EXPECT_STREQ(e.what(), c.text);
  }
}

TEST(InOutError, SystemErrorsMapOntoTheProgramCodes) {
  struct Case {
    int err;
    int code;
  };
  // Several errno values share one code: a full disk, an exceeded quota and a file grown too large
  // all count as 101.
  const Case cases[] = {
      {ENOENT, 2},  {ENOTDIR, 2}, {EINVAL, 3},   {ENAMETOOLONG, 3}, {EILSEQ, 3},
      {EMFILE, 4},  {ENFILE, 4},  {EACCES, 5},   {EPERM, 5},        {EROFS, 5},
      {ETXTBSY, 5}, {EISDIR, 5},  {ENOSPC, 101}, {EDQUOT, 101},     {EFBIG, 101},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Op_Film::ErrorCode(c.err), c.code) << c.err;
  }
  // Anything else must not pass for one of the table's codes.
  for (int err : {EIO, EBUSY, ENOMEM, EAGAIN, ELOOP, EXDEV}) {
    const int code = Op_Film::ErrorCode(err);
    // Raw errno values would clash with the program's codes. EIO is 5 on Linux, for example, and 5
    // means access refused here, so unmapped errors have to land at 1000 or above.
    EXPECT_GE(code, 1000) << err;
    EXPECT_EQ(std::string(Op_Film::InOutError(code).what()), "Erreur E/S " + std::to_string(code));
  }
}

struct ExtCase {
  const char* name;
  std::string path;
  std::string result;
};

// Prints only the name, which keeps the 600-character paths out of the test output.
void PrintTo(const ExtCase& c, std::ostream* os) { *os << c.name; }

class RemoveExtensionTest : public testing::TestWithParam<ExtCase> {};

TEST_P(RemoveExtensionTest, DropsTheLastExtension) {
  EXPECT_EQ(Op_Film::RemoveExtension(GetParam().path), GetParam().result);
}

// The cut falls at the last dot of the whole path, so with no dot in the file name a dot in a
// folder counts: "/my.films/a" becomes "/my". The long case is 606 characters, to show that no
// fixed length cuts it short.
INSTANTIATE_TEST_SUITE_P(
    Paths, RemoveExtensionTest,
    testing::Values(ExtCase{"Card", "/films/a.film", "/films/a"},
                    ExtCase{"TwoDots", "/films/x.y.film", "/films/x.y"},
                    ExtCase{"DotInFolderOnly", "/my.films/a", "/my"},
                    ExtCase{"NoDot", "/films/a", "/films/a"}, ExtCase{"Empty", "", ""},
                    ExtCase{"OnlyExtension", ".film", ""},
                    ExtCase{"Long", std::string(300, 'd') + "/" + std::string(300, 'n') + ".film",
                            std::string(300, 'd') + "/" + std::string(300, 'n')}),
    [](const auto& info) { return std::string(info.param.name); });

class OpFilm : public testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(OpFilm, FilmFileExistsMatchesFilesOnly) {
  test::WriteFile(dir / "Alien.JPG", "x");
  test::WriteFile(dir / ".hidden.jpg", "x");
  test::WriteFile(dir / "locked.jpg", "x");
  chmod((dir / "locked.jpg").c_str(), 0444);
  mkdir((dir / "folder.jpg").c_str(), 0755);

  // The path may differ in letter case or hold wildcards, and hidden or read-only files count as
  // well.
  EXPECT_TRUE(Op_Film::FilmFileExists(dir / "Alien.JPG"));
  EXPECT_TRUE(Op_Film::FilmFileExists(dir / "alien.jpg"));
  EXPECT_TRUE(Op_Film::FilmFileExists(dir / ".hidden.jpg"));
  EXPECT_TRUE(Op_Film::FilmFileExists(dir / "locked.jpg"));
  EXPECT_TRUE(Op_Film::FilmFileExists(dir / "A?ien.*"));
  EXPECT_FALSE(Op_Film::FilmFileExists(dir / "folder.jpg"));
  EXPECT_FALSE(Op_Film::FilmFileExists(dir / "Alien.jpeg"));
  // A missing folder is simply a "no", without an exception.
  EXPECT_FALSE(Op_Film::FilmFileExists(dir / "missing/Alien.JPG"));
  EXPECT_FALSE(Op_Film::FilmFileExists(""));
  EXPECT_FALSE(Op_Film::FilmFileExists(dir.path()));
}

TEST_F(OpFilm, CreateBlankFilmWritesEightEmptyLines) {
  test::WriteFile(dir / "a.film", "old title\r\nmore\r\n");
  Op_Film::CreateBlankFilm(dir / "a.film");
  Op_Film::CreateBlankFilm(dir / "b.film");
  for (const char* name : {"a.film", "b.film"}) {
    // Eight CR LF pairs, 16 bytes, whether the card was new or had old text to lose.
    EXPECT_EQ(test::ReadFile(dir / name), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  }
  for (std::uint8_t n = 0; n <= 9; ++n) {
    EXPECT_EQ(Op_Film::ReadFilmLine(dir / "b.film", n), "");
  }
}

TEST_F(OpFilm, CreateBlankFilmRefusesAReadOnlyCard) {
  test::WriteFile(dir / "a.film", "kept\r\n");
  chmod((dir / "a.film").c_str(), 0444);
  EXPECT_EQ(CodeOf([&] { Op_Film::CreateBlankFilm(dir / "a.film"); }), 5);
  // The refusal must come before the file is emptied, or the old text would be lost.
  EXPECT_EQ(test::ReadFile(dir / "a.film"), "kept\r\n");
}

TEST_F(OpFilm, ReadFilmLineFollowsTheLineRules) {
  test::WriteFile(dir / "five.film", "1\r\n2\r\n3\r\n4\r\n5\r\n");
  test::WriteFile(dir / "empty.film", "");
  // A lone CR ends a line just as CR LF does, so this is ten lines, of which the eighth is the
  // last of the card.
  test::WriteFile(dir / "ten.film", "1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r");
  test::WriteFile(dir / "ctrlz.film",
                  "1\r\n2\r\nab\x1A"
                  "cd\r\n4\r\n");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "five.film", 5), "5");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "five.film", 8), "");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "five.film", 0), "");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "empty.film", 1), "");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "ten.film", 8), "8");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "ctrlz.film", 3), "ab");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "ctrlz.film", 4), "");
  // A long line crosses the reader's buffer.
  const std::string longLine(10000, 'L');
  test::WriteFile(dir / "long.film", "t\r\n" + longLine + "\r\n3");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "long.film", 2), longLine);
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "long.film", 3), "3");
}

TEST_F(OpFilm, ReadFilmLineErrors) {
  mkdir((dir / "folder.film").c_str(), 0755);
  EXPECT_EQ(CodeOf([&] { Op_Film::ReadFilmLine(dir / "missing.film", 1); }), 2);
  EXPECT_EQ(CodeOf([&] { Op_Film::ReadFilmLine(dir / "missing.film", 0); }), 2);
  EXPECT_EQ(CodeOf([&] { Op_Film::ReadFilmLine(dir / "no/such/a.film", 1); }), 2);
  EXPECT_EQ(CodeOf([&] { Op_Film::ReadFilmLine(dir / "folder.film", 1); }), 5);
  // A name of 300 bytes exceeds the 255 that common Linux file systems allow; that gives
  // ENAMETOOLONG, hence code 3.
  EXPECT_EQ(CodeOf([&] { Op_Film::ReadFilmLine(dir / std::string(300, 'n'), 1); }), 3);
}

TEST_F(OpFilm, ReadFilmLineFindsTheCardWhateverItsLetterCase) {
  test::WriteFile(dir / "Alien.FILM", "Alien\r\n");
  EXPECT_EQ(Op_Film::ReadFilmLine(dir / "alien.film", 1), "Alien");
}

TEST_F(OpFilm, CopyOfAMissingSourceCreatesNothing) {
  // A missing source is told by the return value 1, not by an exception, and a folder as the
  // source counts as missing.
  EXPECT_EQ(Op_Film::CopyFilmFile(dir / "none.jpg", dir / "copy.jpg"), 1);
  mkdir((dir / "folder.jpg").c_str(), 0755);
  EXPECT_EQ(Op_Film::CopyFilmFile(dir / "folder.jpg", dir / "copy.jpg"), 1);
  // Shows that the destination isn't created before the source is known to be usable.
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"folder.jpg"});
}

class CopySizes : public OpFilm, public testing::WithParamInterface<size_t> {};

TEST_P(CopySizes, CopiesEveryByte) {
  std::string bytes(GetParam(), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Since 7 is odd, 256 steps run through all 256 byte values, so NUL, CR, LF and 1A are copied
    // too and must come out unchanged.
    bytes[i] = static_cast<char>((i * 7 + 3) % 256);
  }
  test::WriteFile(dir / "src.jpg", bytes);
  // Longer than most of the sources, so a destination that wasn't emptied would keep a tail of
  // "z".
  test::WriteFile(dir / "dst.jpg", std::string(5000, 'z'));  // emptied first
  EXPECT_EQ(Op_Film::CopyFilmFile(dir / "src.jpg", dir / "dst.jpg"), 0);
  EXPECT_EQ(test::ReadFile(dir / "dst.jpg"), bytes);
}

// With blocks of 1024 bytes these are an empty file, one byte, exactly one block, two blocks and
// 452 bytes, and a file of many blocks.
INSTANTIATE_TEST_SUITE_P(Sizes, CopySizes, testing::Values(0, 1, 1024, 2500, 300000));

TEST_F(OpFilm, CopyOntoTheSameFileLeavesItIntact) {
  const std::string bytes(2500, 'p');
  test::WriteFile(dir / "Poster.jpg", bytes);
  // A hard link shares no path with the original, so comparing paths would not reveal that both
  // are one file. Emptying the destination would then wipe the source before it was read.
  ASSERT_EQ(link((dir / "Poster.jpg").c_str(), (dir / "hard.jpg").c_str()), 0);
  ASSERT_EQ(symlink("Poster.jpg", (dir / "soft.jpg").c_str()), 0);
  for (const char* other : {"Poster.jpg", "poster.JPG", "hard.jpg", "soft.jpg"}) {
    EXPECT_EQ(Op_Film::CopyFilmFile(dir / "Poster.jpg", dir / other), 0) << other;
    // The copy is tried both ways round, since either side may be the one with the other spelling.
    EXPECT_EQ(Op_Film::CopyFilmFile(dir / other, dir / "Poster.jpg"), 0) << other;
    EXPECT_EQ(test::ReadFile(dir / "Poster.jpg"), bytes) << other;
  }
}

TEST_F(OpFilm, CopyReadsAReadOnlySource) {
  test::WriteFile(dir / "src.jpg", "picture");
  chmod((dir / "src.jpg").c_str(), 0444);
  EXPECT_EQ(Op_Film::CopyFilmFile(dir / "src.jpg", dir / "dst.jpg"), 0);
  EXPECT_EQ(test::ReadFile(dir / "dst.jpg"), "picture");
}

TEST_F(OpFilm, CopyRefusesAReadOnlyOrFolderDestination) {
  test::WriteFile(dir / "src.jpg", "picture");
  test::WriteFile(dir / "ro.jpg", "kept");
  chmod((dir / "ro.jpg").c_str(), 0444);
  mkdir((dir / "folder.jpg").c_str(), 0755);
  // Trouble with the destination is thrown as a code, unlike a missing source, which is returned
  // as 1.
  EXPECT_EQ(CodeOf([&] { Op_Film::CopyFilmFile(dir / "src.jpg", dir / "ro.jpg"); }), 5);
  EXPECT_EQ(CodeOf([&] { Op_Film::CopyFilmFile(dir / "src.jpg", dir / "folder.jpg"); }), 5);
  EXPECT_EQ(CodeOf([&] { Op_Film::CopyFilmFile(dir / "src.jpg", dir / "no/dst.jpg"); }), 2);
  EXPECT_EQ(test::ReadFile(dir / "ro.jpg"), "kept");
}

TEST_F(OpFilm, CopyOverwritesTheDestinationAsTheDirectorySpellsIt) {
  test::WriteFile(dir / "src.jpg", "new");
  test::WriteFile(dir / "Alien.JPG", "old");
  EXPECT_EQ(Op_Film::CopyFilmFile(dir / "src.jpg", dir / "Alien.jpg"), 0);
  // Still two files: creating "Alien.jpg" beside "Alien.JPG" would leave two posters that differ
  // only in case.
  EXPECT_EQ(test::Names(dir.path()), (std::set<std::string>{"Alien.JPG", "src.jpg"}));
  EXPECT_EQ(test::ReadFile(dir / "Alien.JPG"), "new");
}

TEST_F(OpFilm, ShortCopyLeavesNoDestination) {
  test::WriteFile(dir / "src.jpg", std::string(2500, 'b'));
  test::WriteFile(dir / "small.jpg", std::string(1000, 's'));
  // 1500 bytes fit: the second block is cut short, then nothing more fits.
  const int rc = test::WithFileSizeLimit(
      1500, [&] { return Op_Film::CopyFilmFile(dir / "src.jpg", dir / "dst.jpg"); });
  // 2 means the copy stopped for lack of room. The 1500 bytes that did fit are removed again, so a
  // broken picture can't pass for a whole one.
  EXPECT_EQ(rc, 2);
  EXPECT_FALSE(test::Exists(dir / "dst.jpg"));
  // A limit on a block boundary: the failure comes on a write of nothing.
  EXPECT_EQ(test::WithFileSizeLimit(
                1024, [&] { return Op_Film::CopyFilmFile(dir / "src.jpg", dir / "dst.jpg"); }),
            2);
  EXPECT_FALSE(test::Exists(dir / "dst.jpg"));
  // What fits is still copied whole.
  EXPECT_EQ(test::WithFileSizeLimit(
                1500, [&] { return Op_Film::CopyFilmFile(dir / "small.jpg", dir / "dst.jpg"); }),
            0);
  EXPECT_EQ(test::ReadFile(dir / "dst.jpg"), std::string(1000, 's'));
}

TEST_F(OpFilm, WriteFilmLinePadsAShortCard) {
  test::WriteFile(dir / "a.film", "Alien\r\nScott\r\n");
  Op_Film::WriteFilmLine("1979", dir / "a.film", 3);
  // Three lines have text and five empty ones follow, since a card is always written with eight.
  EXPECT_EQ(test::ReadFile(dir / "a.film"), "Alien\r\nScott\r\n1979\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"a.film"});
}

TEST_F(OpFilm, WriteFilmLineNormalisesToEightLines) {
  test::WriteFile(dir / "a.film", "1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r");
  Op_Film::WriteFilmLine("eight", dir / "a.film", 8);
  EXPECT_EQ(test::ReadFile(dir / "a.film"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\neight\r\n");
  // A number outside 1 to 8 replaces nothing.
  test::WriteFile(dir / "b.film",
                  "t\nwith lf\r\n\x1A"
                  "junk");
  Op_Film::WriteFilmLine("x", dir / "b.film", 9);
  Op_Film::WriteFilmLine("x", dir / "b.film", 0);
  // The card is rewritten even when no line is replaced: it is filled up to eight lines, and the
  // 1A and what follows it disappear. A lone LF is no line end, so "t\nwith lf" stays one line.
  EXPECT_EQ(test::ReadFile(dir / "b.film"), "t\nwith lf\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(OpFilm, WritingAWholeCardLineByLine) {
  Op_Film::CreateBlankFilm(dir / "new.film");
  // The accented letters are single Windows-1252 bytes and must come back as the same bytes,
  // without conversion.
  const char* fields[] = {"Am\xE9lie",
                          "Jeunet",
                          "2001",
                          "France",
                          ("Com\xE9"
                           "die"),  // \xE9 ends at the quote, not in "d"
                          "122",
                          "Audrey Tautou;Mathieu Kassovitz",
                          "Une jeune serveuse..."};
  for (std::uint8_t n = 1; n <= 8; ++n) {
    Op_Film::WriteFilmLine(fields[n - 1], dir / "new.film", n);
  }
  // Read back only after all the writes, so that a write which spoilt another line would show.
  for (std::uint8_t n = 1; n <= 8; ++n) {
    EXPECT_EQ(Op_Film::ReadFilmLine(dir / "new.film", n), fields[n - 1]);
  }
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"new.film"});
}

TEST_F(OpFilm, WriteFilmLineFaults) {
  test::WriteFile(dir / "ro.film", "old\r\n");
  chmod((dir / "ro.film").c_str(), 0444);
  // A leftover file with this name must be neither used nor removed; the list of names at the end
  // shows it still there.
  test::WriteFile(dir / "OlunAdd.$$$", "stale title\r\n");

  EXPECT_EQ(CodeOf([&] { Op_Film::WriteFilmLine("x", dir / "ro.film", 1); }), 5);
  EXPECT_EQ(test::ReadFile(dir / "ro.film"), "old\r\n");
  EXPECT_EQ(CodeOf([&] { Op_Film::WriteFilmLine("x", dir / "gone.film", 1); }), 2);
  // Writing a line needs an existing card and doesn't create one.
  EXPECT_FALSE(test::Exists(dir / "gone.film"));
  EXPECT_EQ(test::Names(dir.path()), (std::set<std::string>{"OlunAdd.$$$", "ro.film"}));
}

TEST_F(OpFilm, WriteFilmLineThatRunsOutOfSpaceKeepsTheOldCard) {
  const std::string old = "Alien\r\nScott\r\n1979\r\n";
  test::WriteFile(dir / "a.film", old);
  // The old card is 20 bytes and fits within the limit, while the new one would exceed 4000.
  const int rc = test::WithFileSizeLimit(100, [&] {
    Op_Film::WriteFilmLine(std::string(4000, 'r'), dir / "a.film", 8);
    return 0;
  });
  // The exception comes back through the helper's return value, and ThrownCode gives the value
  // that stands for code 101.
  EXPECT_EQ(rc, test::ThrownCode(101));
  EXPECT_EQ(test::ReadFile(dir / "a.film"), old);
  // The half-written text must not stay behind under another name.
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"a.film"});
}

}  // namespace
