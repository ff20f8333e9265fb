// The window door in this process, on the display the test runs under (Xvfb in ctest).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "../test_commands.h"
#include "../test_support.h"
#include "shell/window/app_window.h"
#include "shell/window/page_scheme.h"
#include "../empty_system.h"

namespace ovelle {
namespace {

using NoVolumes = testing::EmptySystem;

/// Iterates the GTK loop until `done` holds; false when a minute passed without it.
template <class Done>
bool pump_until(Done done) {
  // The monotonic clock counts microseconds and is not moved by changes to the system time.
  gint64 give_up = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() > give_up) return false;
    // The iteration does not block, so the deadline is checked even when no event arrives. The 1
    // ms sleep below is taken only when the loop is idle, which keeps the wait from using a whole
    // core without slowing a busy loop.
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) g_usleep(1000);
  }
  return true;
}

// Opens a window on the test page and waits for it to load. A constructor cannot use a fatal
// assertion, so the result is kept in loaded_ and each test asserts it first.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    state_.app_data_dir = data_.path();
    WindowOptions options;
    options.page = testing::test_page();
    options.commands = commands_.set();
    // Web data goes into the test's own temporary folder, so local storage written by one test is
    // not found by the next.
    options.web_data_dir = data_.path() / "webview";
    // Links handed to the system are recorded here instead of opening a real browser or dialer.
    options.open_link = [this](const std::string& url) { opened_.push_back(url); };
    window_ = std::make_unique<AppWindow>(state_, system_, std::move(options));
    window_->open();
    loaded_ = pump_until([&] { return !webkit_web_view_is_loading(window_->view()); });
  }
  ~WindowTest() override {
    // Held commands are released before the window goes. The loop is then drained while the other
    // members still exist, so callbacks left in the queue do not run against destroyed objects.
    commands_.release();
    window_.reset();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  /// Runs `body` as the body of an async function in the page; its awaited value as JSON.
  nlohmann::json run_js(const std::string& body) {
    // The callback fills this local through a pointer, so the loop is pumped here until the
    // callback has set done.
    struct Outcome {
      bool done = false;
      std::string json;
      std::string error;
    } outcome;
    // The text becomes the body of an async function, so it may use await and hands its value back
    // with return. The length -1 means that it ends at its NUL.
    webkit_web_view_call_async_javascript_function(
        window_->view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* o = static_cast<Outcome*>(data);
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
          if (value) {
            gchar* json = jsc_value_to_json(value, 0);
            // A value with no JSON form, such as undefined, gives a null pointer here; storing
            // "null" keeps the parse below working. The string and the value both belong to this
            // callback, which frees them.
            o->json = json ? json : "null";
            g_free(json);
            g_object_unref(value);
          } else {
            o->error = error->message;
            g_error_free(error);
          }
          o->done = true;
        },
        &outcome);
    EXPECT_TRUE(pump_until([&] { return outcome.done; })) << body;
    EXPECT_EQ(outcome.error, "") << body;
    return outcome.json.empty() ? nlohmann::json() : nlohmann::json::parse(outcome.json);
  }

  /// The colour at the middle of what the view shows, as drawn by the web process.
  std::array<int, 3> middle_pixel() {
    struct Shot {
      bool done = false;
      // No real channel is -1, so a snapshot that failed cannot match an expected colour.
      std::array<int, 3> rgb{-1, -1, -1};
    } shot;
    webkit_web_view_get_snapshot(
        window_->view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* s = static_cast<Shot*>(data);
          cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (surface) {
            // Cairo requires a flush before the pixels are read directly.
            cairo_surface_flush(surface);
            int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
            // Rows may be padded, so the step to the middle row uses the stride and not the width
            // times four.
            const unsigned char* row = cairo_image_surface_get_data(surface) + (h / 2) * cairo_image_surface_get_stride(surface);
            uint32_t px = reinterpret_cast<const uint32_t*>(row)[w / 2];
            // A pixel is one 32-bit number with red in bits 16 to 23, green in 8 to 15 and blue in
            // 0 to 7. For rgb(10, 200, 30) the low 24 bits are 0x0AC81E, which gives back 10, 200
            // and 30.
            s->rgb = {static_cast<int>((px >> 16) & 255), static_cast<int>((px >> 8) & 255), static_cast<int>(px & 255)};
            cairo_surface_destroy(surface);
          }
          s->done = true;
        },
        &shot);
    EXPECT_TRUE(pump_until([&] { return shot.done; }));
    return shot.rgb;
  }

  /// A real click, through the X server, so that the view takes it for the user's.
  void click_middle_of_view(int button = 1) {
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(window_->view()), &area);
    int x = 0, y = 0;
    // The GDK window's origin is in screen coordinates, which is what xdotool expects. With an
    // origin of (100, 50) and an 800 by 600 area at (0, 0), the click lands on (500, 350). Button
    // 3 is the right button.
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window_->view())), &x, &y);
    std::string command = "xdotool mousemove --sync " + std::to_string(x + area.x + area.width / 2) + " " +
                          std::to_string(y + area.y + area.height / 2) + " click " + std::to_string(button);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  testing::TempDir data_;
  ScanState state_;
  NoVolumes system_;
  testing::TestCommands commands_;
  std::vector<std::string> opened_;
  // Declared after the state, system, commands and link list it uses, so it is destroyed before
  // them even without the explicit reset.
  std::unique_ptr<AppWindow> window_;
  bool loaded_ = false;
};

// The page's one transport: a fetch on its own origin.
constexpr const char* kCall =
    "const call = async (cmd, args = {}) => (await fetch('/ipc/' + encodeURIComponent(cmd), {method: 'POST', "
    "headers: {'Content-Type': 'application/json'}, body: JSON.stringify(args)})).json();\n";

TEST_F(WindowTest, ShowsThePageFromItsOwnOriginWithContentTypes) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(std::string(webkit_web_view_get_uri(window_->view())), kPageAddress);
  EXPECT_EQ(std::string(gtk_window_get_title(window_->window())), "ovelle");
  EXPECT_EQ(run_js("return document.querySelector('h1').textContent"), "Bridge test page");
  // The page fetches its own files, so this checks the status and content type that page script
  // sees, including a 404 for a file that is not there.
  EXPECT_EQ(run_js(R"(
    const types = {}
    for (const path of ['/', '/index.html', '/assets/test.js', '/assets/test.css', '/assets/missing.png']) {
      const r = await fetch(path)
      types[path] = `${r.status} ${r.headers.get('content-type')}`
    }
    return types)"),
            nlohmann::json::parse(R"({"/":"200 text/html; charset=utf-8","/index.html":"200 text/html; charset=utf-8",
              "/assets/test.js":"200 text/javascript; charset=utf-8","/assets/test.css":"200 text/css; charset=utf-8",
              "/assets/missing.png":"404 text/plain; charset=utf-8"})"));
  // The page keeps its theme in local storage; it must be there for this origin.
  EXPECT_EQ(run_js("localStorage.setItem('theme', 'dark'); return localStorage.getItem('theme')"), "dark");
}

TEST_F(WindowTest, CallsResolveWithTheWrappedOutcome) {
  ASSERT_TRUE(loaded_);
  // The calls carry no token, unlike those to the web server. The helper encodes the command name,
  // so the bar in plugin:path|sep travels as %7C. For listen only the type of the answer is
  // checked, since its number may vary, and for the file read only that it was rejected. The last
  // entry shows that the page has no script message handler of that name beside fetch.
  EXPECT_EQ(run_js(std::string(kCall) + R"(
    return [
      await call('greet', {name: 'Ann'}),
      await call('greet'),
      await call('nope'),
      await call('query_new_dir_object', {pathList: [], snapshotFlag: false, prevSnapshotFilePath: ''}),
      await call('plugin:path|sep'),
      typeof await call('plugin:event|listen', {event: 'progress'}).then((a) => a.ok),
      await call('plugin:fs|read_file', {path: '/etc/passwd'}).then((a) => Object.keys(a)),
      typeof window.webkit?.messageHandlers?.ovelle,
    ])"),
            nlohmann::json::parse(R"([
      {"ok": "Hello, Ann! Ovelle's backend is listening."},
      {"rejected": "command greet missing required key name"},
      {"rejected": "Command nope not found"},
      {"err": {"user_error_string_desc": "There is no root Dir object in backend memory state",
               "library_generated_error_desc": "N/A", "err_code": 1}},
      {"ok": "/"},
      "number",
      ["rejected"],
      "undefined"
    ])"));
}

TEST_F(WindowTest, DeepAndOversizeCallsAreRefused) {
  ASSERT_TRUE(loaded_);
  // The brackets are never closed, yet the answer must name the depth, so the nesting limit has to
  // act before the end of the text is reached. The second body is 8388609 bytes, one past 8 MiB.
  // The closing greet shows that calls still work after both refusals.
  EXPECT_EQ(run_js(std::string(kCall) + R"(
    const deep = await fetch('/ipc/greet', {method: 'POST', body: '['.repeat(200000)})
    const big = await fetch('/ipc/greet', {method: 'POST', body: 'x'.repeat(8 * 1024 * 1024 + 1)})
    return [await deep.json(), big.status, await call('greet', {name: 'Cy'})])"),
            nlohmann::json::parse(R"([{"rejected": "the arguments are nested more than 64 levels deep"}, 413,
              {"ok": "Hello, Cy! Ovelle's backend is listening."}])"));
}

TEST_F(WindowTest, EventsReachThePageOnceEach) {
  ASSERT_TRUE(loaded_);
  // The page listens twice on purpose: a backend that delivered once per listener would put 10000
  // in the list twice. The handler is set before the first listen so that no event can arrive
  // without one, and the loop polls because the answer to the call may come before the events do.
  EXPECT_EQ(run_js(std::string(kCall) + R"(
    const seen = []
    window.__ovelleEvent = (name, payload) => seen.push([name, payload])
    await call('plugin:event|listen', {event: 'progress'})
    await call('plugin:event|listen', {event: 'progress'})
    const answer = await call('emit_progress')
    while (seen.length < 3) await new Promise((r) => setTimeout(r, 10))
    return {answer, seen})"),
            nlohmann::json::parse(R"({"answer": {"ok": null},
              "seen": [["progress", 10000], ["progress", 20000], ["progress", 30000]]})"));
}

TEST_F(WindowTest, LongCommandLeavesThePageDrawingAndAnswering) {
  ASSERT_TRUE(loaded_);
  // The promise is parked on window and not awaited, so run_js returns while the command is still
  // held.
  run_js(std::string(kCall) + "window.held = call('hold'); return null");
  ASSERT_TRUE(commands_.wait_for_holders(1));
  // The body is emptied so that the middle pixel is plain background. Two nested animation frames
  // are awaited because the first callback runs before its frame is painted; by the second, the
  // new colour has had a frame to be drawn in.
  EXPECT_EQ(run_js(std::string(kCall) + R"(
    const answer = await call('greet', {name: 'Cy'})
    document.body.style.background = 'rgb(10, 200, 30)'
    document.body.innerHTML = ''
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))
    return answer)"),
            nlohmann::json::parse(R"({"ok": "Hello, Cy! Ovelle's backend is listening."})"));
  EXPECT_EQ(middle_pixel(), (std::array<int, 3>{10, 200, 30}));
  // Released before the promise is awaited; the other way round, run_js would pump until its
  // deadline.
  commands_.release();
  EXPECT_EQ(run_js("return await window.held"), nlohmann::json::parse(R"({"ok": "released"})"));
}

TEST_F(WindowTest, LargeAnswersArriveWhole) {
  ASSERT_TRUE(loaded_);
  // Only the count, the last name and one number from the first entry come back, which is enough
  // to show that neither end of the list was cut off.
  EXPECT_EQ(run_js(std::string(kCall) + R"(
    const answer = await call('big', {count: 50000})
    return [answer.ok.length, answer.ok[49999].name, answer.ok[0].meta.size])"),
            nlohmann::json::parse(R"([50000, "file-49999.dat", 123456789])"));
}

TEST_F(WindowTest, ThePageCannotLeaveItsOrigin) {
  ASSERT_TRUE(loaded_);
  // Tries both ways out: a new window, and a move of this view to a local file.
  run_js(R"(
    window.open('https://example.com/', '_blank')
    location.href = 'file:///etc/passwd'
    return null)");
  // A navigation starts after the script that asked for it has returned, so it is given 300 ms to
  // show itself before the address is checked.
  run_js("return await new Promise((r) => setTimeout(() => r(null), 300))");
  EXPECT_EQ(std::string(webkit_web_view_get_uri(window_->view())), kPageAddress);
  EXPECT_EQ(run_js("return document.querySelector('h1').textContent"), "Bridge test page");
}

TEST_F(WindowTest, FolderPickerAnswersTheChosenFolderOrNull) {
  ASSERT_TRUE(loaded_);
  // The space in the name shows that the path comes back as it is on disk and not percent-encoded.
  const std::filesystem::path folder = data_.path() / "picked folder";
  std::filesystem::create_directories(folder);
  for (bool accept : {true, false}) {
    // Not awaited: the call answers only after the dialog closes, and the dialog is answered from
    // this same thread further down.
    run_js(std::string(kCall) +
           "window.picked = call('plugin:dialog|open', {directory: true, multiple: false, title: 'Pick one'}); return null");
    GtkWidget* dialog = nullptr;
    // The dialog appears some turns of the loop later, so the toplevel windows are searched until
    // a visible file chooser turns up. Asking for a visible one also passes over a chooser from
    // the first round that is hidden but not yet destroyed. Only the list is freed; the widgets
    // belong to GTK.
    ASSERT_TRUE(pump_until([&] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) dialog = GTK_WIDGET(w->data);
      g_list_free(windows);
      return dialog != nullptr;
    }));
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(dialog))), "Pick one");
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    if (accept) {
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), folder.c_str());
      // The chooser takes in the chosen folder through the loop, so it is left to settle before
      // the response is sent.
      pump_until([] { return !g_main_context_pending(nullptr); });
    }
    gtk_dialog_response(GTK_DIALOG(dialog), accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    // Accepting gives {"ok": "<folder>"} and cancelling {"ok": null}: closing the picker is an
    // answer, not an error.
    nlohmann::json expected = {{"ok", accept ? nlohmann::json(folder.string()) : nlohmann::json()}};
    EXPECT_EQ(run_js("return await window.picked"), expected);
  }
}

TEST_F(WindowTest, ClickedLinksOutGoToTheSystemAndThePageStays) {
  ASSERT_TRUE(loaded_);
  struct Case {
    const char* href;
    const char* target;
    std::vector<std::string> opened;
  };
  // Telephone and web links reach the opener whether they ask for a new window or for this one.
  // The ftp and file links open nothing. In all four rows the page must stay where it is.
  const std::vector<Case> cases = {
      {"tel:+15550100", "_blank", {"tel:+15550100"}},
      {"https://example.com/", "", {"https://example.com/"}},
      {"ftp://ovelle.invalid/", "_blank", {}},
      {"file:///etc/passwd", "", {}},
  };
  for (const Case& c : cases) {
    opened_.clear();
    // One link over the whole view, so that a real click at its middle lands on it.
    run_js(std::string(R"(
      document.body.innerHTML = ''
      const link = document.createElement('a')
      link.href = ')") + c.href + "'\nlink.target = '" + c.target + R"('
      link.textContent = 'link'
      link.style = 'position: fixed; inset: 0; display: block'
      document.body.append(link)
      return null)");
    click_middle_of_view();
    // The click travels through the X server and the web process, so it gets 300 ms to take
    // effect. For the rows that expect nothing there is no event to wait for.
    run_js("return await new Promise((r) => setTimeout(() => r(null), 300))");
    // The whole list is compared, so a link opened twice by one click would fail too.
    EXPECT_EQ(opened_, c.opened) << c.href;
    EXPECT_EQ(std::string(webkit_web_view_get_uri(window_->view())), kPageAddress) << c.href;
  }
}

/// The menus GTK shows on screen now (the view's own context menu would be one).
int shown_menus() {
  // GTK shows a menu inside a popup toplevel of its own, so a mapped toplevel whose child is a
  // menu is counted as a menu on screen.
  int menus = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWidget* child = GTK_IS_BIN(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
    if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) && child && GTK_IS_MENU(child)) ++menus;
  }
  g_list_free(windows);
  return menus;
}

TEST_F(WindowTest, TheViewsOwnMenuAndReloadAreGoneThePageKeepsItsState) {
  ASSERT_TRUE(loaded_);
  // These values live only in the page's script state. A reload would wipe them, which is how the
  // checks below would notice one.
  run_js(R"(
    window.kept = 'results on screen'
    window.pageMenus = 0
    document.addEventListener('contextmenu', () => { window.pageMenus += 1 })
    return null)");
  click_middle_of_view(3);
  run_js("return await new Promise((r) => setTimeout(() => r(null), 300))");
  pump_until([] { return !g_main_context_pending(nullptr); });
  EXPECT_EQ(shown_menus(), 0);
  EXPECT_EQ(run_js("return window.pageMenus"), 1) << "the page gets the right click for its own menu";

  struct Key {
    guint key;
    GdkModifierType modifiers;
  };
  // F5 and Ctrl+R with their Shift and Ctrl variants are the usual reload keys. They are sent to
  // the view's widget directly, so no pointer or focus is involved.
  for (Key k : {Key{GDK_KEY_F5, GdkModifierType(0)}, Key{GDK_KEY_r, GDK_CONTROL_MASK},
                Key{GDK_KEY_R, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)}, Key{GDK_KEY_F5, GDK_CONTROL_MASK}})
    gtk_test_widget_send_key(GTK_WIDGET(window_->view()), k.key, k.modifiers);
  // Besides the keys, a reload is asked for from outside the page and then from inside it. The
  // inner one is put off with setTimeout so that run_js gets its answer before the reload is
  // tried.
  webkit_web_view_reload(window_->view());
  run_js("setTimeout(() => location.reload(), 0); return null");
  run_js("return await new Promise((r) => setTimeout(() => r(null), 300))");
  pump_until([] { return !g_main_context_pending(nullptr); });
  EXPECT_EQ(run_js("return window.kept"), "results on screen");
  EXPECT_EQ(std::string(webkit_web_view_get_uri(window_->view())), kPageAddress);
}

TEST_F(WindowTest, ZoomKeysDoNothing) {
  ASSERT_TRUE(loaded_);
  // Covers plus, minus and reset, the unshifted equal key that shares a key with plus on many
  // layouts, and the keypad.
  for (guint key : {GDK_KEY_plus, GDK_KEY_equal, GDK_KEY_minus, GDK_KEY_0, GDK_KEY_KP_Add})
    gtk_test_widget_send_key(GTK_WIDGET(window_->view()), key, GDK_CONTROL_MASK);
  pump_until([] { return !g_main_context_pending(nullptr); });
  EXPECT_EQ(webkit_web_view_get_zoom_level(window_->view()), 1.0);
}

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The file chooser stores its settings; here they need not outlive the run.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  // The plain gtk_init would end the process without a display; this form returns false, so the
  // message can say what to do and the non-zero exit still counts as a failure.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run these tests under xvfb-run\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
