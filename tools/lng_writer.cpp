// Encoding language texts so that the game's record parser reads them back unchanged.
#include "lng_writer.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Limit for one encoded record: token, blank, text and any quotes, without the CRLF.
constexpr size_t kRecordMax = 1023;

bool is_menu(const std::string& token) { return token.compare(0, 5, "MENU_") == 0; }

}  // namespace

bool lng_parse_source(const std::string& source, const std::string& file_name,
                      std::vector<LanguageText>& out, std::string* error) {
  size_t start = 0;
  int line_no = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    // A last line without a line break ends at the end of the source.
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    // The first tab ends the token and later tabs stay in the text. The text may be empty, the
    // token may not.
    if (tab == std::string::npos || tab == 0) {
      if (error) *error = file_name + ":" + std::to_string(line_no) + ": expected TOKEN<tab>text";
      return false;
    }
    out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return true;
}

bool lng_read_folder(const std::filesystem::path& folder, std::vector<LanguageText>* out, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> tables;
  // With ec, a folder that cannot be opened gives an empty range and is reported below instead of
  // throwing.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") tables.push_back(e.path());
  if (ec) {
    if (error) *error = "cannot list " + folder.string();
    return false;
  }
  // The order of a directory listing is unspecified; sorting makes the merged order, and so the
  // output, repeatable.
  std::sort(tables.begin(), tables.end());
  for (const fs::path& table : tables) {
    std::ifstream in(table, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty table passes: it leaves the input stream good and yields no entries.
    if (!in || !lng_parse_source(text.str(), table.filename().string(), *out, error)) {
      if (!in && error) *error = "cannot read " + table.string();
      return false;
    }
  }
  return true;
}

std::string lng_encode(const std::vector<LanguageText>& entries, std::string* error) {
  std::string out = "# Language texts, written by vorkdata from data/lang.\r\n";
  std::set<std::string> seen;
  for (const LanguageText& entry : entries) {
    const std::string& token = entry.first;
    const std::string& text = entry.second;
    auto fail = [&](const std::string& why) {
      if (error) *error = token + ": " + why;
      return std::string{};
    };
    // A blank would end the token early, and a leading '#' would turn the record into a comment
    // line.
    if (token.empty() || token.find_first_of(" \t\r\n{\\") != std::string::npos || token[0] == '#')
      return fail("a token is one word without braces or backslashes");
    // The set covers the merged tables, so a token repeated in another area's table is refused
    // too.
    if (!seen.insert(token).second) return fail("defined twice");
    if (text.find_first_of("\r\n{") != std::string::npos)
      return fail("a text holds no line breaks and no '{'");
    // Plain when it reads back as is; otherwise quoted with a character it lacks.
    const bool plain = !text.empty() && text.find_first_of("\"'/\\`", 0) != 0 &&
                       !(text[0] == '|' && !is_menu(token)) && text[0] != ' ' && text[0] != '\t' &&
                       text.back() != ' ' && text.back() != '\t' && text.back() != '\\';
    std::string record = token + " ";
    if (plain) {
      record += text;
    } else {
      // A menu text is not quoted with '|'. The backslash is the last choice because it needs the
      // extra blank added below.
      const std::string quotes = is_menu(token) ? "\"'/`\\" : "\"'/`|\\";
      // Stops at the first quote character the text lacks: a text that begins with a double quote
      // and has no apostrophe is wrapped in apostrophes.
      size_t q = 0;
      while (q < quotes.size() && text.find(quotes[q]) != std::string::npos) ++q;
      if (q == quotes.size()) return fail("no quote character is free for this text");
      record += quotes[q] + text + quotes[q];
      // A closing backslash right before the line break would join the next line.
      if (quotes[q] == '\\') record += ' ';
    }
    // Measured after quoting, so the quotes and the blank behind a closing backslash count as
    // well.
    if (record.size() > kRecordMax) return fail("the record is longer than 1023 characters");
    out += record + "\r\n";
  }
  return out;
}
