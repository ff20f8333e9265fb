// The live progress line on a terminal while long work runs.
#include "shell/cli/progress_line.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#endif
#include <unistd.h>

#include <cerrno>

#include "shell/cli/cli_output.h"

namespace ovelle::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);  // on new counts
constexpr auto kTickEvery = std::chrono::milliseconds(500);    // so the clock moves on a slow disk

// Continues after a partial write or an interrupting signal. Other errors are dropped, since a
// lost progress line must not stop the work.
void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

/// A line longer than the terminal would wrap, and "\r" would then redraw only its last part.
size_t terminal_columns(int fd) {
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (GetConsoleScreenBufferInfo(console, &info) && info.srWindow.Right >= info.srWindow.Left)
    return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
  winsize size{};
  // A terminal may report zero columns; that falls through to 80, so the result is never 0 and
  // draw() can subtract 1 from it.
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  return 80;
}

}  // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd), shown_(isatty(fd) == 1) {
  // Without a terminal no thread is started, and begin(), count() and end() return at once.
  if (shown_) ticker_ = std::thread([this] { tick(); });
}

ProgressLine::~ProgressLine() {
  // end() locks mutex_ itself, so it has to run before the block below takes the lock. That block
  // closes before join(), because tick() needs the mutex to see quit_ and leave.
  end();
  if (!ticker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  ticker_.join();
}

void ProgressLine::begin(std::string label, bool counts, std::function<std::string()> folder) {
  if (!shown_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  active_ = true;
  counts_ = counts;
  label_ = std::move(label);
  folder_ = std::move(folder);
  entries_ = 0;
  started_ = Clock::now();
  draw(started_);
  wake_.notify_all();
}

void ProgressLine::count(uint64_t entries) {
  if (!shown_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return;
  bool first = entries_ == 0;
  // The maximum keeps the shown count from going back when a lower report arrives late.
  entries_ = std::max(entries_, entries);
  Clock::time_point now = Clock::now();
  if (first || now - drawn_ >= kRedrawEvery) draw(now);
}

void ProgressLine::end() {
  if (!shown_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return;
  active_ = false;
  write_all(fd_, "\r\x1b[K");
}

// Called with mutex_ held. folder_ runs under that lock too, so it must not call back into this
// ProgressLine.
void ProgressLine::draw(Clock::time_point now) {
  drawn_ = now;
  double seconds = std::chrono::duration<double>(now - started_).count();
  std::string text = label_;
  if (counts_) {
    text += "  " + count_text(entries_) + " entries";
    // The rate waits for half a second, which keeps the divisor away from zero. 5000 entries after
    // 2 s show "2,500/s".
    if (seconds >= 0.5) text += "  " + count_text(static_cast<uint64_t>(entries_ / seconds)) + "/s";
  }
  text += "  " + duration_text(seconds);
  size_t columns = terminal_columns(fd_);
  // One column stays free so that the cursor does not wrap to the next line.
  if (text.size() >= columns) text.resize(columns - 1);
  constexpr size_t kGap = 2, kNarrowest = 12;  // a folder in fewer columns says nothing
  std::string folder = folder_ ? folder_() : std::string();
  // With 80 columns and 40 characters of text the folder gets 80 - 1 - 2 - 40 = 37. At 65
  // characters it gets exactly 12, and beyond that it is left out.
  if (!folder.empty() && text.size() + kGap + kNarrowest < columns)
    text += std::string(kGap, ' ') + terminal_path(folder, columns - 1 - kGap - text.size());
  write_all(fd_, "\r" + text + "\x1b[K");
}

void ProgressLine::tick() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    // The wait releases the mutex, so active_ and quit_ are tested again afterwards. An early
    // wake-up costs no more than an extra redraw.
    wake_.wait_for(lock, kTickEvery);
    if (active_ && !quit_) draw(Clock::now());
  }
}

}  // namespace ovelle::cli
