// The built page compressed into the program, served by the window and the server alike.
#include "shell/bridge/embedded_page.h"

#include <zlib.h>

#include <array>
#include <utility>

namespace ovelle {

namespace {

// `size` goes in as the room in the buffer and comes back as the bytes written. A zlib error and a
// length other than the recorded one both give nothing, so a partly filled buffer is never
// returned.
std::optional<std::string> inflate_file(const EmbeddedFile& f) {
  std::string out(f.size, '\0');
  uLongf size = f.size;
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(f.data),
                 f.compressed_size) != Z_OK ||
      size != f.size)
    return std::nullopt;
  return out;
}

}  // namespace

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  // The suffix includes the dot and its case counts: "/app.js" is JavaScript, "/app.JS" falls
  // through to the default. ".mjs" does not end in ".js", so the order of the table does not
  // matter.
  for (const auto& [ext, type] : kTypes)
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return std::string(type);
  return "application/octet-stream";
}

std::optional<PageFile> embedded_page_file(std::string_view path) {
  // Only these two forms are mapped; other paths must equal a stored one exactly.
  if (path.empty() || path == "/") path = "/index.html";
  for (const EmbeddedFile& f : embedded_page_files()) {
    if (path != f.path) continue;
    std::optional<std::string> content = inflate_file(f);
    // A file that fails to inflate looks like an unknown path to the caller.
    if (!content) return std::nullopt;
    return PageFile{std::move(*content), content_type_for(path)};
  }
  return std::nullopt;
}

}  // namespace ovelle
