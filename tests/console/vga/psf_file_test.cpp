// The font file reader under what may stand in the font's place: it reads only a
// regular file of at most 64 KiB, compressed or not, never waits on a FIFO or a
// device, and says why a file cannot be read.
#include "console/vga/psf_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <future>
#include <string>
#include <vector>

namespace dnasaver {
namespace {

constexpr std::size_t k64KiB = 64 * 1024;

class PsfFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("dnasaver-psf-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  // `bytes` zero bytes, gzip-compressed (a million compress to about a kilobyte).
  std::string Zeros(const char* name, std::size_t bytes, bool compressed) const {
    const std::string path = Path(name);
    const std::vector<char> zeros(1 << 20);
    gzFile out = gzopen(path.c_str(), compressed ? "wb9" : "wb0T");
    for (std::size_t left = bytes; left > 0;) {
      const std::size_t part = std::min(left, zeros.size());
      gzwrite(out, zeros.data(), static_cast<unsigned>(part));
      left -= part;
    }
    gzclose(out);
    return path;
  }
  // The loader's message, or "loaded" / "timed out" (the loader is then left waiting).
  static std::string Outcome(const std::string& path) {
    auto loading = std::async(std::launch::async, [path]() -> std::string {
      try {
        LoadFontFile(path);
        return "loaded";
      } catch (const FontError& error) {
        return error.what();
      } catch (const std::exception& error) {
        return std::string("uncaught ") + typeid(error).name() + ": " + error.what();
      }
    });
    if (loading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
      // A loader stuck opening a FIFO is let go by a writer coming and going.
      const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
      loading.wait();
      return "timed out";
    }
    return loading.get();
  }
  std::filesystem::path folder_;
};

TEST_F(PsfFileTest, RefusesWhatIsNoFontFileOfAtMost64KiBWithTheReason) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      // 32 MiB of zeros in a 32 KiB file: a bomb for a reader without a limit.
      {Zeros("bomb.gz", 32u << 20, true), "larger than 64 KiB uncompressed"},
      {Zeros("just-over.gz", k64KiB + 1, true), "larger than 64 KiB uncompressed"},
      {Zeros("plain-over", k64KiB + 1, false), "larger than 64 KiB"},
      {"/dev/zero", "not a regular file"},
      {Path("fifo"), "not a regular file"},
      {folder_.string(), "not a regular file"},
      {Path("missing"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    const std::string outcome = Outcome(c.path);
    EXPECT_NE(outcome.find(c.reason), std::string::npos) << c.path << ": " << outcome;
    EXPECT_NE(outcome.find(c.path), std::string::npos) << "names the file: " << outcome;
    EXPECT_EQ(outcome.find('\n'), std::string::npos) << "one line: " << outcome;
  }
}

TEST_F(PsfFileTest, SaysWhyAFileCannotBeOpened) {
  const std::string path = Zeros("locked", 16, false);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  if (access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "the permissions do not hold for this user";
  EXPECT_NE(Outcome(path).find("Permission denied"), std::string::npos) << Outcome(path);
}

// At the limit the file is read, and only then judged as a font.
TEST_F(PsfFileTest, ReadsAFileOfExactly64KiB) {
  for (const bool compressed : {true, false}) {
    const std::string outcome =
        Outcome(Zeros(compressed ? "at-limit.gz" : "at-limit", k64KiB, compressed));
    EXPECT_EQ(outcome.find("64 KiB"), std::string::npos) << outcome;
    EXPECT_NE(outcome.find("PSF"), std::string::npos) << outcome;
  }
}

}  // namespace
}  // namespace dnasaver
