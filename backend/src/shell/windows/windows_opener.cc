// The link opener and the file manager on Windows: the shell's own calls, never a command line,
// so no text from the page is ever parsed as one.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/windows_text.h"
#include "shell/bridge/link_opener.h"
#include "shell/bridge/reveal.h"

namespace ovelle {

std::optional<std::string> open_url(const std::string& url) {
  if (!is_openable_url(url)) return "Not allowed to open url " + url;
  // Above 32 is success; the value is a code from the days of 16-bit Windows.
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", to_wide(url).c_str(), nullptr, nullptr,
                                                        SW_SHOWNORMAL));
  if (result > 32) return std::nullopt;
  return "Failed to open " + url + ": error " + std::to_string(result);
}

std::optional<std::string> reveal_item_in_dir(const std::string& path) {
  const std::wstring wide = to_wide(path);
  // Checked first: the shell's item lookup is no place to learn that a path is missing.
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return "Failed to reveal " + path + ": it does not exist";
  // The shell's objects need COM on this thread; a pool thread may already have it.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(wide.c_str());
  std::optional<std::string> failure;
  if (!item) {
    failure = "Failed to reveal " + path + ": it does not exist";
  } else {
    HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    if (FAILED(shown)) failure = "Failed to reveal " + path + " in Explorer";
    ILFree(item);
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return failure;
}

}  // namespace ovelle
