// A process killed at any moment of a card rewrite leaves every card whole:
// byte for byte its old or its new text, never missing, never mixed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "cards/file/card.h"
#include "cards/file/op_film.h"
#include "tests/support/files.h"
#include "tests/support/kills.h"

namespace {

constexpr int kCards = 4;

Card::Lines Version(int card, bool fresh) {
  Card::Lines lines;
  for (int i = 0; i < Card::LineCount; ++i) {
    lines[i] = "Carte " + std::to_string(card) + " ligne " + std::to_string(i + 1);
  }
  // Long enough that a write takes several system calls.
  lines[7] = std::string(fresh ? 50000 : 20000, fresh ? 'n' : 'o');
  if (fresh) {
    lines[2] = "nouvelle année";
  }
  return lines;
}

// Flips every card between its two texts forever: even cards through
// WriteFilmLine (two lines, so the middle state is the one in between),
// odd cards through the whole-card save.
[[noreturn]] void Rewrite(const test::TempDir& dir) {
  for (;;) {
    for (int c = 0; c < kCards; ++c) {
      const std::string card = dir / ("carte" + std::to_string(c) + ".film");
      const bool fresh = Card::ReadCard(card)[2] != "nouvelle année";
      const Card::Lines next = Version(c, fresh);
      if (c % 2 == 0) {
        Op_Film::WriteFilmLine(next[7], card, 8);
        Op_Film::WriteFilmLine(next[2], card, 3);
      } else {
        Card::WriteCard(next, card, true, dir.path());
      }
    }
  }
}

TEST(CrashConsistency, CardsSurviveSigkillAtAnyMoment) {
  test::TempDir dir;
  for (int c = 0; c < kCards; ++c) {
    test::WriteFile(dir / ("carte" + std::to_string(c) + ".film"),
                    test::CardText(Version(c, false)));
  }

  const test::KillPlan plan{.seed = 20261216,
                            .maxPauseMicroseconds = 4000,
                            .maxKills = 300,
                            .minKills = 50,
                            .budget = std::chrono::seconds(40)};
  const int kills = test::KillAtRandom(
      plan, [&](int) { Rewrite(dir); },
      [&](int kills) {
        for (int c = 0; c < kCards; ++c) {
          const std::string name = "carte" + std::to_string(c) + ".film";
          ASSERT_TRUE(test::Exists(dir / name)) << name << " after kill " << kills;
          const std::string now = test::ReadFile(dir / name);
          std::vector<std::string> allowed = {test::CardText(Version(c, false)),
                                              test::CardText(Version(c, true))};
          if (c % 2 == 0) {
            // Between the two WriteFilmLine calls: line 8 changed, line 3 not yet.
            Card::Lines half = Version(c, false);
            Card::Lines other = Version(c, true);
            half[7] = other[7];
            allowed.push_back(test::CardText(half));
            half = Version(c, true);
            half[7] = Version(c, false)[7];
            allowed.push_back(test::CardText(half));
          }
          bool ok = false;
          for (const auto& text : allowed) {
            ok = ok || now == text;
          }
          ASSERT_TRUE(ok) << name << " is mixed or cut (" << now.size() << " bytes) after kill "
                          << kills;
        }
      });
  // Only the cards and, at most, the temporary file of an interrupted write.
  for (const auto& name : test::Names(dir.path())) {
    EXPECT_TRUE(name.ends_with(".film") || name == "OlunAdd.$$$") << name;
  }
  EXPECT_GE(kills, plan.minKills) << "too few kills to mean anything";
}

}  // namespace
