// Opening the window when a step fails: whatever was opened before the failing step
// is released, so no window is left behind (and none stays open while the terminal
// show runs in its place). Each step in turn is made to fail by leaving the process
// only so many file descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/sdl/sdl_library.h"
#include "console/window/window_console.h"

namespace dnasaver {
namespace {

// Leaves exactly `spare` descriptors free while it lives.
class DescriptorsLeft {
 public:
  explicit DescriptorsLeft(int spare) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lower = saved_;
    lower.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 512);
    setrlimit(RLIMIT_NOFILE, &lower);
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
    for (int i = 0; i < spare && !taken_.empty(); ++i) {
      close(taken_.back());
      taken_.pop_back();
    }
  }
  ~DescriptorsLeft() {
    for (const int fd : taken_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorsLeft(const DescriptorsLeft&) = delete;
  DescriptorsLeft& operator=(const DescriptorsLeft&) = delete;

 private:
  rlimit saved_{};
  std::vector<int> taken_;
};

TEST(WindowStart, AFailingStepReleasesEverythingOpenedBeforeIt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const SdlLibrary* sdl = LoadSdl();  // loading it takes descriptors of its own
  ASSERT_NE(sdl, nullptr) << "SDL2 is not installed";
#ifdef __SANITIZE_ADDRESS__
  // The undefined-behaviour checks that come with it test each object's type through
  // a pipe of their own, and fail with the descriptors gone.
  GTEST_SKIP() << "needs descriptors the sanitizers' checks would take";
#endif
  WindowOptions options;
  options.width = 720;
  options.height = 540;
  bool opened = false, signals_failed = false;
  for (int spare = 0; spare < 64 && !opened; ++spare) {
    std::string failure;
    {
      const DescriptorsLeft left(spare);
      try {
        WindowConsole window(options);
        opened = true;
      } catch (const WindowUnusable& error) {
        failure = error.what();
      }
    }
    if (opened) break;
    SCOPED_TRACE(std::to_string(spare) + " descriptors left: " + failure);
    // The signal set-up is the last step, after the window and its renderer.
    if (failure.find("pipe") != std::string::npos) signals_failed = true;
    EXPECT_EQ(sdl->WasInit(SDL_INIT_VIDEO), 0u) << "the video, and its window, left open";
    EXPECT_EQ(failure.find('\n'), std::string::npos);
  }
  EXPECT_TRUE(opened) << "the window never opened";
  EXPECT_TRUE(signals_failed) << "no run reached the signal set-up and failed there";
  EXPECT_EQ(sdl->WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
}  // namespace dnasaver
