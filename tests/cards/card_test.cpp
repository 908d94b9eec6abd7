/*
 * Checks how a card's text is cut into lines, how lists of names are split and joined, and how a
 * whole card is read and rewritten on disk. The parsing table runs twice, through the whole-text
 * parser and through the piecewise splitter, so both must give the same lines. The disk tests
 * share a fixture with a fresh temporary folder, a full card and its exact text. They write
 * through the card code, then look at the resulting bytes and, where stray files matter, at the
 * names left in the folder.
 */
#include "cards/file/card.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cards/file/card_lines.h"
#include "cards/file/op_film.h"
#include "tests/support/files.h"
#include "tests/support/full_disk.h"

namespace {

using Card::Lines;

// Lines that an expected list leaves out are empty strings, so a short list also checks that
// nothing landed in the later lines.
struct ParseCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of a dump of the
// raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseLinesTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLinesTest, FollowsTheLineRules) {
  EXPECT_EQ(Card::ParseLines(GetParam().bytes), GetParam().lines);
}

// A file is read in buffers: a CR LF, or byte 26, may fall on either side
// of a buffer's end, and every reader must still see the same lines.
TEST_P(ParseLinesTest, SameLinesWhateverTheBuffers) {
  const std::string_view bytes = GetParam().bytes;
  // Pieces of one byte part each CR from its LF. Pieces of two cut T CR LF D CR LF into "T CR",
  // "LF D" and "CR LF", so one pair is split and the next is whole.
  for (std::size_t piece = 1; piece <= 3; ++piece) {
    Lines lines;
    // The splitter takes the index of the last line wanted, counted from 0, not a number of lines.
    CardLines::Splitter splitter(Card::LineCount - 1);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      if (!splitter.Feed(bytes.substr(at, piece), CardLines::KeepLines(lines))) {
        break;
      }
    }
    EXPECT_EQ(lines, GetParam().lines) << "in pieces of " << piece;
  }
}

// A CR ends a line and takes one LF right after it along; any other LF is ordinary text. Byte 26
// ends the card, keeping what its line already holds, and lines after the eighth are dropped.
// Literals are broken after \x1A because a hex escape would otherwise swallow the "cd" that
// follows.
INSTANTIATE_TEST_SUITE_P(
    Cards, ParseLinesTest,
    testing::Values(ParseCase{"Empty", "", {}},
                    ParseCase{"CrLf",
                              "T\r\nD\r\n1979\r\nUSA\r\nSF\r\n117\r\nA;B\r\nR\r\n",
                              {"T", "D", "1979", "USA", "SF", "117", "A;B", "R"}},
                    ParseCase{"CrAlone", "T\rD\rY\r", {"T", "D", "Y"}},
                    ParseCase{"CrsAlone", "\r\r\r\r\r\r\r\r\r", {}},
                    ParseCase{"LfIsOrdinary", "a\nb\nc\n", {"a\nb\nc\n"}},
                    ParseCase{"LfCrIsLfThenEnd", "a\n\rb", {"a\n", "b"}},
                    ParseCase{"CrLfLfKeepsSecondLf", "a\r\n\nb\r\n", {"a", "\nb"}},
                    ParseCase{"NoFinalEnd", "a\r\nb", {"a", "b"}},
                    ParseCase{"Byte26InLine3",
                              "1\r\n2\r\nab\x1A"
                              "cd\r\n4\r\n5\r\n",
                              {"1", "2", "ab"}},
                    ParseCase{"Byte26First",
                              "\x1A"
                              "T\r\n",
                              {}},
                    ParseCase{"TenLines",
                              "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n",
                              {"1", "2", "3", "4", "5", "6", "7", "8"}},
                    ParseCase{"Windows1252Bytes", "Am\xE9lie\r\n\x9C\r\n", {"Am\xE9lie", "\x9C"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardLines, KeepsEachLineToItsCapAndStopsAfterTheLastLineWanted) {
  std::array<std::string, 3> lines;
  CardLines::Splitter splitter(1);
  EXPECT_TRUE(splitter.Feed("abcdef\r", CardLines::KeepLines(lines, 4)));
  EXPECT_FALSE(splitter.Feed("\nxyzuvw\r\nnever", CardLines::KeepLines(lines, 4)));
  EXPECT_TRUE(splitter.Done());
  EXPECT_FALSE(splitter.Feed("more\r", CardLines::KeepLines(lines, 4)));
  EXPECT_EQ(lines, (std::array<std::string, 3>{"abcd", "xyzu", ""}));
}

TEST(CardLines, TheSinkCanStopTheReading) {
  CardLines::Splitter splitter(Card::LineCount - 1);
  std::string seen;
  EXPECT_FALSE(splitter.Feed("Alien\rRidley\r1979\r", [&](int line, std::string_view piece) {
    seen.append(piece);
    return line < 1;
  }));
  EXPECT_EQ(seen, "AlienRidley");
  EXPECT_TRUE(splitter.Done());
}

TEST(ParseLines, LinesHaveNoLengthLimit) {
  const std::string longLine(100000, 'x');
  const Lines lines = Card::ParseLines("t\r\n" + longLine + "\r\nz");
  EXPECT_EQ(lines[1], longLine);
  EXPECT_EQ(lines[2], "z");
}

// Serves both the actor and the director tests: one line of a card and the names expected from it,
// in order.
struct ActorCase {
  const char* name;
  std::string line;
  std::vector<std::string> names;
};

void PrintTo(const ActorCase& c, std::ostream* os) { *os << c.name; }

class SplitActorsTest : public testing::TestWithParam<ActorCase> {};

TEST_P(SplitActorsTest, Splits) { EXPECT_EQ(Card::SplitActors(GetParam().line), GetParam().names); }

// The character after a ";" always joins the next name, even another ";". So "A;;B" gives "A" and
// ";B", while in "A;;;B" the second ";" is a name and the third ends it. Only the last name is cut
// at 256 characters.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitActorsTest,
    testing::Values(ActorCase{"Empty", "", {""}}, ActorCase{"Two", "A;B", {"A", "B"}},
                    ActorCase{"TrailingSeparator", "A;B;", {"A", "B", ""}},
                    ActorCase{"DoubleSeparator", "A;;B", {"A", ";B"}},
                    ActorCase{"LeadingSeparator", ";A", {"", "A"}},
                    ActorCase{"OnlySeparator", ";", {"", ""}},
                    ActorCase{"TripleSeparator", "A;;;B", {"A", ";", "B"}},
                    ActorCase{"LongLastCut", std::string(300, 'x'), {std::string(256, 'x')}},
                    ActorCase{"LongFirstKept",
                              std::string(300, 'y') + ";" + std::string(257, 'z'),
                              {std::string(300, 'y'), std::string(256, 'z')}},
                    ActorCase{"Names",
                              "Sigourney Weaver;Tom Skerritt;Yaphet Kotto",
                              {"Sigourney Weaver", "Tom Skerritt", "Yaphet Kotto"}}),
    [](const auto& info) { return std::string(info.param.name); });

class SplitDirectorsTest : public testing::TestWithParam<ActorCase> {};

// Names are trimmed and empty ones dropped, but a line without a name still gives one empty
// string, not an empty list.
TEST_P(SplitDirectorsTest, SplitsAtCommaAndBlankOnly) {
  EXPECT_EQ(Card::SplitDirectors(GetParam().line), GetParam().names);
}

// Only ", " splits, as the lookup and the imports join names; a line that
// other programs write otherwise stays one name.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitDirectorsTest,
    testing::Values(ActorCase{"Empty", "", {""}},
                    ActorCase{"One", "Ridley Scott", {"Ridley Scott"}},
                    ActorCase{"Two", "Joel Coen, Ethan Coen", {"Joel Coen", "Ethan Coen"}},
                    ActorCase{"Three",
                              "Lana Wachowski, Lilly Wachowski,  Tom Tykwer ",
                              {"Lana Wachowski", "Lilly Wachowski", "Tom Tykwer"}},
                    ActorCase{"CommaWithoutBlank", "Coen,Ethan", {"Coen,Ethan"}},
                    ActorCase{"Ampersand", "Joel & Ethan Coen", {"Joel & Ethan Coen"}},
                    ActorCase{"Et", "Jean et Pierre", {"Jean et Pierre"}},
                    ActorCase{"Semicolon", "Jean;Pierre", {"Jean;Pierre"}},
                    ActorCase{"EmptyNamesDropped", "Jean, , Pierre, ", {"Jean", "Pierre"}},
                    ActorCase{"OnlySeparators", ", , ", {""}},
                    ActorCase{"BlanksKeptWhole", "  Ridley Scott ", {"Ridley Scott"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoinActors, RoundTripsPlainLists) {
  // The 256 letters are the longest last name that survives a split. The empty list is left out
  // because it joins to "", which splits into one empty name.
  const std::vector<std::vector<std::string>> lists = {
      {""}, {"A"}, {"A", "B", "C"}, {"", "B"}, {"A", ""}, {"Fran\xE7ois", std::string(256, 'q')}};
  for (const auto& names : lists) {
    EXPECT_EQ(Card::SplitActors(Card::JoinActors(names)), names);
  }
  EXPECT_EQ(Card::JoinActors({"A", "B"}), "A;B");
  EXPECT_EQ(Card::JoinActors({}), "");
}

TEST(JoinActors, SemicolonInsideANameIsNotEscaped) {
  EXPECT_EQ(Card::SplitActors(Card::JoinActors({"A;B", "C"})),
            (std::vector<std::string>{"A", "B", "C"}));
}

// GoogleTest builds a new fixture for each test, so the folder starts empty and its list of names
// can be compared exactly.
class CardFiles : public testing::Test {
 protected:
  // Gives 0 when nothing is thrown. Other exception types are not caught here and fail the test.
  int Code(const std::function<void()>& f) {
    try {
      f();
    } catch (const Op_Film::InOutError& e) {
      return e.code();
    }
    return 0;
  }

  test::TempDir dir;
  const Lines full{"T", "D", "Y", "N", "G", "L", "A;B", "S"};
  const std::string fullText = "T\r\nD\r\nY\r\nN\r\nG\r\nL\r\nA;B\r\nS\r\n";
};

TEST_F(CardFiles, ReadCardReadsAllEightLines) {
  test::WriteFile(dir / "a.film", fullText + "9\r\n");
  EXPECT_EQ(Card::ReadCard(dir / "a.film"), full);
}

TEST_F(CardFiles, WriteCardCreatesANewCardOnlyWhenAllowed) {
  // With true the card must already exist: the call fails with 2 and leaves no new card or
  // temporary file.
  EXPECT_EQ(Code([&] { Card::WriteCard(full, dir / "new.film", true, dir.path()); }), 2);
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{});

  Card::WriteCard(full, dir / "new.film", false, dir.path());
  EXPECT_EQ(test::ReadFile(dir / "new.film"), fullText);
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"new.film"});
}

TEST_F(CardFiles, WriteCardKeepsPermissionBits) {
  test::WriteFile(dir / "a.film", "old\r\n");
  // Set after the file is made, since the umask does not apply to chmod. A card replaced by a new
  // file would lose these bits unless they were carried over.
  chmod((dir / "a.film").c_str(), 0640);
  Card::WriteCard(full, dir / "a.film", true, dir.path());
  struct stat st {};
  ASSERT_EQ(stat((dir / "a.film").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(test::ReadFile(dir / "a.film"), fullText);
}

TEST_F(CardFiles, ReadOnlyCardIsRefusedAndUntouched) {
  test::WriteFile(dir / "a.film", "old\r\n");
  // Replacing a file by rename needs write permission on the folder only, so the system would not
  // by itself refuse a read-only card.
  chmod((dir / "a.film").c_str(), 0444);
  EXPECT_EQ(Code([&] { Card::WriteCard(full, dir / "a.film", true, dir.path()); }), 5);
  EXPECT_EQ(test::ReadFile(dir / "a.film"), "old\r\n");
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"a.film"});
}

TEST_F(CardFiles, WritesTheCardAsTheDirectorySpellsIt) {
  // On a file system that tells case apart, writing to the name as given would leave a second card
  // beside this one.
  test::WriteFile(dir / "Alien.FILM", "old\r\n");
  Card::WriteCard(full, dir / "alien.film", true, dir.path());
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"Alien.FILM"});
  EXPECT_EQ(test::ReadFile(dir / "Alien.FILM"), fullText);
}

TEST_F(CardFiles, StaleTemporaryFileIsNeitherAdoptedNorLeft) {
  test::WriteFile(dir / "OlunAdd.$$$", "stale\r\n");
  EXPECT_EQ(Code([&] { Card::WriteCard(full, dir / "gone.film", true, dir.path()); }), 2);
  test::WriteFile(dir / "a.film", "old\r\n");
  Card::WriteCard(full, dir / "a.film", true, dir.path());
  EXPECT_EQ(test::ReadFile(dir / "a.film"), fullText);
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"a.film"});
}

TEST_F(CardFiles, RewritesTheCardALinkPointsTo) {
  test::TempDir other;
  test::WriteFile(other / "real.film", "old\r\n");
  // Renaming a new file onto the link would replace the link itself and leave the real card with
  // its old text.
  ASSERT_EQ(symlink((other / "real.film").c_str(), (dir / "link.film").c_str()), 0);
  Card::WriteCard(full, dir / "link.film", true, dir.path());
  EXPECT_EQ(test::ReadFile(other / "real.film"), fullText);
  struct stat st {};
  // lstat looks at the link, where stat would follow it to the card.
  ASSERT_EQ(lstat((dir / "link.film").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(CardFiles, FailureHalfWayLeavesTheCardIntact) {
  const std::string old = "old title\r\nold director\r\n";
  test::WriteFile(dir / "a.film", old);
  Lines big = full;
  // The last line alone passes the 1000-byte limit, while the old card's 25 bytes fit well within
  // it.
  big[7] = std::string(5000, 's');
  // The new text cannot be written whole: the disk fills after 1000 bytes.
  const int rc = test::WithFileSizeLimit(1000, [&] {
    Card::WriteCard(big, dir / "a.film", true, dir.path());
    return 0;
  });
  EXPECT_EQ(rc, test::ThrownCode(101));
  EXPECT_EQ(test::ReadFile(dir / "a.film"), old);
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{"a.film"});
}

TEST_F(CardFiles, MissingTemporaryFolderFailsWithoutTouchingTheCard) {
  test::WriteFile(dir / "a.film", "old\r\n");
  EXPECT_EQ(Code([&] { Card::WriteCard(full, dir / "a.film", true, dir / "no such folder/"); }), 2);
  EXPECT_EQ(test::ReadFile(dir / "a.film"), "old\r\n");
}

TEST_F(CardFiles, CardOnAnotherFileSystemIsRewrittenBesideIt) {
  // /dev/shm is a tmpfs on Linux; the temporary folder usually is not.
  char shm[] = "/dev/shm/olun-cards-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so the path has to be a writable array.
  if (mkdtemp(shm) == nullptr) {
    GTEST_SKIP() << "no /dev/shm";
  }
  const std::string other = std::string(shm) + "/";
  struct stat a {};
  struct stat b {};
  stat(dir.path().c_str(), &a);
  stat(other.c_str(), &b);
  // A rename cannot cross file systems; on a single one this test would not reach that case.
  if (a.st_dev == b.st_dev) {
    // This folder is not a TempDir object, so it is removed by hand on the way out.
    test::TempDir::RemoveTree(other);
    GTEST_SKIP() << "same file system";
  }
  test::WriteFile(other + "a.film", "old\r\n");
  Card::WriteCard(full, other + "a.film", true, dir.path());
  EXPECT_EQ(test::ReadFile(other + "a.film"), fullText);
  EXPECT_EQ(test::Names(other), std::set<std::string>{"a.film"});
  EXPECT_EQ(test::Names(dir.path()), std::set<std::string>{});
  test::TempDir::RemoveTree(other);
}

}  // namespace
