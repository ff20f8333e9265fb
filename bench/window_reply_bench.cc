// How long a large answer takes to reach the page in the window by its transport, a fetch of
// ovelle://app/ipc/NAME. Needs a display (xvfb-run). Times are measured in the page, from the
// call to the parsed answer; the answer itself is built once beforehand.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <mutex>

#include "shell/window/app_window.h"
#include "../backend/tests/empty_system.h"

namespace {

using namespace ovelle;

using NoVolumes = ovelle::testing::EmptySystem;

/// One file record per entry, about as long as a real one.
std::string listing(size_t count) {
  // With a count of 0 the loop adds nothing and the result is still valid JSON with an empty files
  // array; the comma goes before each entry but the first, so none trails.
  std::string out = "{\"subdirviews\":[],\"files\":[";
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += R"({"meta":{"size":123456789,"created":{"secs_since_epoch":1700000000,"nanos_since_epoch":123456789},)"
           R"("modified":{"secs_since_epoch":1700000000,"nanos_since_epoch":123456789}},"name":"file-)" +
           std::to_string(i) + R"(.dat","id":"11762314026067879614"})";
  }
  return out + "]}";
}

// The mutex and cache are static locals, so the captureless lambda can use them and they outlive
// this call. Each count is built on its first request, under the lock, and later requests find it
// in the map.
CommandSet cached_listings() {
  static std::mutex mutex;
  static std::map<size_t, std::string> cache;
  CommandSet set;
  set.dispatch = [](CommandContext&, std::string_view, const nlohmann::json& args) {
    size_t count = args.value("count", 0);
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(count);
    if (it == cache.end()) it = cache.emplace(count, listing(count)).first;
    return CommandAnswer{CommandAnswer::Outcome::Ok, it->second};
  };
  return set;
}

std::optional<PageFile> blank_page(std::string_view path) {
  if (path != "/index.html") return std::nullopt;
  return PageFile{"<!doctype html><title>bench</title>", "text/html"};
}

class Window {
 public:
  // Returns only once the page has loaded, pumping the main loop meanwhile, so that run() has a
  // document to call into.
  Window() {
    WindowOptions options;
    options.page = blank_page;
    options.commands = cached_listings();
    options.web_data_dir = std::filesystem::temp_directory_path() / "ovelle-bench-webview";
    window_ = std::make_unique<AppWindow>(state_, system_, std::move(options));
    window_->open();
    while (webkit_web_view_is_loading(window_->view())) g_main_context_iteration(nullptr, TRUE);
  }

  /// Runs `body` as an async function in the page; the number it returns.
  double run(const std::string& body) {
    struct Outcome {
      bool done = false;
      // Stays at -1 when the script throws or the call fails, which measure() takes as no answer;
      // a real elapsed time is not negative.
      double value = -1;
    } outcome;
    // The callback writes to `outcome` on this stack frame, so the function must not return before
    // `done` is set; the loop below ensures that.
    webkit_web_view_call_async_javascript_function(
        window_->view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* o = static_cast<Outcome*>(data);
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (value) {
            o->value = jsc_value_to_double(value);
            g_object_unref(value);
          }
          o->done = true;
        },
        &outcome);
    while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
    return outcome.value;
  }

 private:
  // Declared before window_, which is built from both members and so is destroyed ahead of them.
  ScanState state_;
  NoVolumes system_;
  std::unique_ptr<AppWindow> window_;
};

// Built on first use, hence after main() has initialised GTK, and then shared by all sizes.
Window& window() {
  static Window w;
  return w;
}

void measure(benchmark::State& state, const std::string& transport) {
  std::string call = transport;
  // `transport` must contain COUNT: without it find() gives npos and replace() throws. Only the
  // first occurrence is filled in.
  call.replace(call.find("COUNT"), 5, std::to_string(state.range(0)));
  // The length check turns a wrong answer into an exception, so it can't count as a fast run.
  const std::string body = "const t = performance.now(); const a = " + call +
                           "; if (a.ok.files.length !== " + std::to_string(state.range(0)) +
                           ") throw new Error('short answer'); return performance.now() - t;";
  window().run(body);  // the first call also builds the answer
  for (auto _ : state) {
    double ms = window().run(body);
    if (ms < 0) {
      state.SkipWithError("the page did not answer");
      break;
    }
    // Manual time is in seconds: 250 ms from the page is recorded as 0.25.
    state.SetIterationTime(ms / 1000);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(listing(state.range(0)).size()));
}

void BM_FetchOwnOrigin(benchmark::State& state) {
  measure(state, "await (await fetch('/ipc/listing', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: '{\"count\": COUNT}'})).json()");
}

BENCHMARK(BM_FetchOwnOrigin)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Takes GTK's own options out of argv before the benchmark library parses the rest.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
