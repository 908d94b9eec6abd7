// FIFOs, sockets and devices where a card or a poster is expected: every
// routine refuses them at once instead of blocking in open().

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cards/file/card.h"
#include "cards/file/op_film.h"
#include "cards/folder/title_index.h"
#include "tests/support/files.h"

namespace {

constexpr int kHung = 99;

// Runs `body` in a child killed after a few seconds, so that a blocking
// open fails the test instead of hanging the suite. The child's exit code:
// the InOutError's code, 0 when nothing was thrown, kHung when it hung.
int CodeInChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(5);
    int rc = 0;
    try {
      body();
    } catch (const Op_Film::InOutError& e) {
      rc = e.code() < 250 ? e.code() : 250;
    } catch (...) {
      rc = 251;
    }
    _exit(rc);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    return kHung;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class Kind { Fifo, Socket, Device };

void Make(Kind kind, const std::string& path) {
  switch (kind) {
    case Kind::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
      break;
    case Kind::Socket: {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof addr.sun_path);
      std::strcpy(addr.sun_path, path.c_str());
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      close(fd);  // the socket file stays
      break;
    }
    case Kind::Device:
      // A link is enough: every routine follows it to the device.
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
      break;
  }
}

struct SpecialCase {
  const char* name;
  Kind kind;
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }

class SpecialFiles : public testing::TestWithParam<SpecialCase> {
 protected:
  test::TempDir dir;
};

TEST_P(SpecialFiles, CardRoutinesRefuseWithoutBlocking) {
  const std::string special = dir / "x.film";
  Make(GetParam().kind, special);
  const std::string card = "Alien\r\nScott\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
  test::WriteFile(dir / "alien.film", card);

  EXPECT_EQ(CodeInChild([&] { Op_Film::ReadFilmLine(special, 1); }), 5);
  EXPECT_EQ(CodeInChild([&] { Card::ReadCard(special); }), 5);
  EXPECT_EQ(CodeInChild([&] { Op_Film::ReadWholeFile(special); }), 5);
  EXPECT_EQ(CodeInChild([&] { Op_Film::WriteFilmLine("t", special, 1); }), 5);
  EXPECT_EQ(CodeInChild([&] { Card::WriteCard(Card::Lines{}, special, false, dir.path()); }), 5);
  EXPECT_EQ(CodeInChild([&] { Op_Film::CreateBlankFilm(special); }), 5);
  // As the poster destination of an add.
  EXPECT_EQ(CodeInChild([&] { Op_Film::CopyFilmFile(dir / "alien.film", special); }), 5);

  // Nothing was written anywhere, and the special file is still what it was.
  EXPECT_EQ(test::ReadFile(dir / "alien.film"), card);
  EXPECT_EQ(test::Names(dir.path()), (std::set<std::string>{"alien.film", "x.film"}));
}

TEST_P(SpecialFiles, ListingSkipsThemAndLoads) {
  Make(GetParam().kind, dir / "x.film");
  test::WriteFile(dir / "alien.film", "Alien\r\n");
  test::WriteFile(dir / "zorro.film", "Zorro\r\n");

  const int rc = CodeInChild([&] {
    Titles::TitleIndex index;
    std::vector<std::string> titles;
    index.Load(dir.path(), titles);
    if (titles.size() != 2 || titles[0] != "Alien" || titles[1] != "Zorro") {
      throw Op_Film::InOutError(240);
    }
    if (index.FindFilmByTitle(dir.path(), "nothing") != "") {
      throw Op_Film::InOutError(241);
    }
  });
  EXPECT_EQ(rc, 0);
}

TEST_P(SpecialFiles, APosterThatIsNotAFileIsNotFound) {
  // The display and the copy treat it as no poster at all, and a copy from
  // it has no source.
  Make(GetParam().kind, dir / "x.jpg");
  EXPECT_FALSE(Op_Film::FilmFileExists(dir / "x.jpg"));
  EXPECT_EQ(CodeInChild([&] {
              if (Op_Film::CopyFilmFile(dir / "x.jpg", dir / "copy.jpg") != 1) {
                throw Op_Film::InOutError(240);
              }
            }),
            0);
  EXPECT_FALSE(test::Exists(dir / "copy.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFiles,
                         testing::Values(SpecialCase{"Fifo", Kind::Fifo},
                                         SpecialCase{"Socket", Kind::Socket},
                                         SpecialCase{"Device", Kind::Device}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpecialFilesFifo, AFifoWithAWriterIsStillRefused) {
  // With a writer the open would succeed: the type check must refuse it.
  test::TempDir dir;
  const std::string fifo = dir / "x.film";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const int keep = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(keep, 0);
  EXPECT_EQ(CodeInChild([&] { Op_Film::ReadFilmLine(fifo, 1); }), 5);
  close(keep);
}

}  // namespace
