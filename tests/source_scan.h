// The project's own sources searched with a pattern, as tests do that check every call of a
// kind in the code. A regular expression run over whole files costs the sanitizer build many
// seconds, so the pattern is tried only where a word it holds occurs.
#pragma once
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

// Every match of the pattern in the .cpp and .h files under the source folders named (those
// that exist), in no particular file order. A match starts `before` characters ahead of an
// occurrence of the word, which the pattern holds at that offset; matches are tried at each
// occurrence, so the text before a match takes part as it would in a search from the start
// (\b, or a character the pattern takes before the word). on_match takes the match, or the
// match and the file's path under the source folder ("i32/console.h").
template <typename OnMatch>
void for_each_source_match(const std::vector<const char*>& folders, const std::string& word, size_t before,
                           const std::regex& pattern, OnMatch&& on_match) {
  namespace fs = std::filesystem;
  for (const char* folder : folders) {
    const fs::path root = fs::path(VORK_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream read;
      read << in.rdbuf();
      const std::string text = read.str();
      for (size_t at = text.find(word, before); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t start = at - before;
        auto flags = std::regex_constants::match_continuous;
        if (start > 0) flags |= std::regex_constants::match_prev_avail;
        std::smatch m;
        if (!std::regex_search(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), m, pattern, flags))
          continue;
        if constexpr (std::is_invocable_v<OnMatch&, const std::smatch&, const std::string&>)
          on_match(m, (fs::path(folder) / entry.path().lexically_relative(root)).generic_string());
        else
          on_match(m);
      }
    }
  }
}
