// The built page compressed into the program, served by the window and the server alike.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ovelle {

/// One page file as the build stored it: zlib-compressed, under its web path ("/index.html").
struct EmbeddedFile {
  const char* path;
  const char* data;
  size_t compressed_size;
  size_t size;
};

/// The built page, generated into the executable at build time.
std::span<const EmbeddedFile> embedded_page_files();

/// A page file ready to send.
struct PageFile {
  std::string content;
  std::string content_type;
};

/// Finds the page file for a request path; both doors serve through one of these.
using PageSource = std::function<std::optional<PageFile>(std::string_view path)>;

/// The embedded page: "/" is "/index.html"; an unknown path gives nothing.
std::optional<PageFile> embedded_page_file(std::string_view path);

/// The content type of a file, from its extension.
std::string content_type_for(std::string_view path);

}  // namespace ovelle
