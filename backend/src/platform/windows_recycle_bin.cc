// Taking an entry back out of the Recycle Bin on Windows.
#include "platform/windows_recycle_bin.h"

#include <windows.h>
#include <sddl.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/windows_text.h"

namespace ovelle {

namespace {

// The caller must have checked that eight bytes lie at `at`; nothing here does. Copying with
// memcpy lets the number start at any offset, aligned or not.
int64_t read_i64(std::string_view bytes, size_t at) {
  int64_t v = 0;
  std::memcpy(&v, bytes.data() + at, sizeof v);  // little-endian, as Windows writes it
  return v;
}

// `chars` counts UTF-16 units of two bytes each, and the caller guarantees that all of them lie
// within `bytes`. The text ends at the first null, or keeps all `chars` units when there is none.
std::wstring read_utf16(std::string_view bytes, size_t at, size_t chars) {
  std::wstring text(chars, L'\0');
  std::memcpy(text.data(), bytes.data() + at, chars * 2);
  text.resize(wcsnlen(text.c_str(), chars));
  return text;
}

// Ordinal comparison that ignores case, so the outcome does not depend on the user's locale.
// Nothing but case is evened out: a different separator makes a different path.
bool same_path(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

std::optional<std::string> read_small_file(const std::wstring& path) {
  // A record is a few hundred bytes; anything much larger is no record.
  constexpr std::streamsize kLimit = 1 << 16;
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than the limit is asked for, so an oversized file shows itself: 65536 bytes
  // pass, 65537 do not. A shorter file ends the read early, which is expected; gcount() tells how
  // much came.
  std::string bytes(kLimit + 1, '\0');
  in.read(bytes.data(), kLimit + 1);
  if (in.gcount() > kLimit) return std::nullopt;
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::optional<std::wstring> user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
  DWORD needed = 0;
  // This first call has no buffer and serves only to learn the size; `needed` stays 0 if even that
  // fails, and the second call is then skipped.
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  std::vector<unsigned char> buffer(needed);
  std::optional<std::wstring> sid;
  if (needed && GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) {
    LPWSTR text = nullptr;
    // The SID pointer leads into `buffer`, which must therefore outlive the conversion. The text
    // is allocated by the system and is copied before LocalFree.
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      sid = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

std::optional<RecycleRecord> read_recycle_record(std::string_view bytes) {
  constexpr size_t kHeader = 24;  // version, size, deletion time
  if (bytes.size() < kHeader) return std::nullopt;
  RecycleRecord record;
  record.deleted_at = read_i64(bytes, 16);
  const int64_t version = read_i64(bytes, 0);
  if (version == 1) {
    // The path field has a fixed length, so a record needs at least 24 + 520 = 544 bytes.
    constexpr size_t kChars = 260;
    if (bytes.size() < kHeader + kChars * 2) return std::nullopt;
    record.original_path = read_utf16(bytes, kHeader, kChars);
  } else if (version == 2) {
    // The count takes bytes 24 to 27 and the text starts at 28. A 100-byte record thus has room
    // for (100 - 28) / 2 = 36 characters, and a count of 37 is refused.
    if (bytes.size() < kHeader + 4) return std::nullopt;
    uint32_t chars = 0;
    std::memcpy(&chars, bytes.data() + kHeader, sizeof chars);
    // The count is checked against what is there, never trusted to size anything.
    if (chars == 0 || chars > (bytes.size() - kHeader - 4) / 2) return std::nullopt;
    record.original_path = read_utf16(bytes, kHeader + 4, chars);
  } else {
    return std::nullopt;
  }
  if (record.original_path.empty()) return std::nullopt;
  return record;
}

std::optional<std::wstring> recycle_bin_folder(const std::string& path) {
  // Needs a letter, a colon and a separator: "C:\Data" passes, while "C:Data" and "\\server\share"
  // give nothing. The cast keeps bytes above 127 from reaching isalpha as negative values.
  if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
      (path[2] != '\\' && path[2] != '/'))
    return std::nullopt;
  std::optional<std::wstring> sid = user_sid();
  if (!sid) return std::nullopt;
  return std::wstring(1, static_cast<wchar_t>(path[0])) + L":\\$Recycle.Bin\\" + *sid;
}

// Picks the newest matching record whose content still exists, then checks the target and its
// parent folder before moving anything. A bin that cannot be searched gives the same answer as one
// without a match.
Status restore_from_recycle_bin(const std::wstring& bin, const std::string& path) {
  const std::wstring wanted = to_wide(path);
  std::optional<RecycleRecord> newest;
  std::wstring newest_record, newest_content;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((bin + L"\\$I*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // `continue` in this loop still runs FindNextFileW, so a skipped entry, unreadable record or
      // other path just moves the search on.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::wstring record_file = bin + L"\\" + found.cFileName;
      std::optional<std::string> bytes = read_small_file(record_file);
      if (!bytes) continue;
      std::optional<RecycleRecord> record = read_recycle_record(*bytes);
      if (!record || !same_path(record->original_path, wanted)) continue;
      // "$IABC123.txt" keeps its entry as "$RABC123.txt" beside it.
      std::wstring content = record_file;
      // Past the bin path come the separator at bin.size(), "$" at +1 and the "I" to replace at
      // +2.
      content[bin.size() + 2] = L'R';
      // A record without its content is passed over before the times are compared, so it cannot
      // hide an older entry that can still be restored.
      if (GetFileAttributesW(content.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      // With equal deletion times, the record listed later wins.
      if (!newest || record->deleted_at >= newest->deleted_at) {
        newest = std::move(record);
        newest_record = record_file;
        newest_content = content;
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  if (!newest) return CommandError::general("The Recycle Bin holds nothing that was at " + path);
  if (GetFileAttributesW(long_path(path).c_str()) != INVALID_FILE_ATTRIBUTES)
    return CommandError::general("Something now stands at " + path + "; it was left as it is");
  // "C:\Data\a.txt" gives the parent "C:\Data"; either kind of separator counts.
  const size_t cut = path.find_last_of("\\/");
  const std::string parent = cut == std::string::npos ? std::string() : path.substr(0, cut);
  const DWORD parent_attributes = GetFileAttributesW(long_path(parent).c_str());
  if (parent.empty() || parent_attributes == INVALID_FILE_ATTRIBUTES || !(parent_attributes & FILE_ATTRIBUTE_DIRECTORY))
    return CommandError::general("The folder " + parent + " it was in is gone");
  // Without MOVEFILE_REPLACE_EXISTING: something that appears there meanwhile is never replaced.
  // Put back under the name it had, whatever the case of the path asked for.
  if (!MoveFileExW(newest_content.c_str(), long_path(to_utf8(newest->original_path)).c_str(), 0))
    return CommandError{ErrorKind::FileSystemError,
                        "Could not take " + path + " out of the Recycle Bin: " +
                            std::system_category().message(static_cast<int>(GetLastError()))};
  // The record goes only after the move succeeded, so a failed move leaves the pair in the bin for
  // another try. If this delete fails the restore still counts as done, and later searches skip
  // the record because its content is gone.
  DeleteFileW(newest_record.c_str());
  return success();
}

}  // namespace ovelle
