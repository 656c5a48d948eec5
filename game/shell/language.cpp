// Language files: the record parser, the balanced token tree and translate.
#include "language.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/hostfile.h"
#include "i32/console.h"
#include "shutdown.h"

namespace {

struct LanguageNode {
  std::string token, text;
  int left = -1, right = -1;
};

// Sorted by token; the tree links index into it.
std::vector<LanguageNode> g_language_nodes;
int g_language_root = -1;
int g_language_depth = 0;

// Characters of a language file, a carriage return and line feed pair as one line
// feed and a lone carriage return as a line feed too.
struct LanguageReader {
  FILE* f;
  int pending = -2;  // a character read ahead, -2 when none
  int next() {
    int c;
    if (pending != -2) {
      c = pending;
      pending = -2;
      return c;
    }
    c = std::fgetc(f);
    if (c == '\r') {
      int d = std::fgetc(f);
      if (d != '\n' && d != EOF) std::ungetc(d, f);
      return '\n';
    }
    return c;
  }
};

// One record: joined at backslash-line-break, comments in braces removed, at most
// kLanguageRecordMax characters. False when the file gives no further record.
bool read_record(LanguageReader& in, std::string& rec, bool& at_end) {
  rec.clear();
  for (;;) {
    int c = in.next();
    if (c == EOF) {
      at_end = true;
      return !rec.empty();  // a last line without a line break counts too
    }
    if (c == '\n') return true;
    if (c == '\\') {
      int d = in.next();
      if (d == '\n') continue;  // continues on the next line
      in.pending = d;           // read as usual next time round
    } else if (c == '{') {
      for (int depth = 1; depth > 0;) {
        int e = in.next();
        if (e == EOF) {
          at_end = true;  // the end inside a comment ends the reading
          return false;
        }
        if (e == '{') ++depth;
        if (e == '}') --depth;
      }
      continue;
    }
    rec += char(c);
    if (rec.size() == kLanguageRecordMax) return true;
  }
}

bool is_delimiter(char c, const std::string& token) {
  if (c == '|') return token.compare(0, 5, "MENU_") != 0;  // menu texts keep their bars
  return c == '"' || c == '\'' || c == '/' || c == '\\' || c == '`';
}

// Token and text of a record; false for a record that is skipped.
bool parse_record(const std::string& rec, std::string& token, std::string& text) {
  if (rec.empty() || rec[0] == '\t' || rec[0] == ' ' || rec[0] == '#') return false;
  size_t blank = rec.find(' ');
  text.clear();
  if (blank == std::string::npos) {  // a token alone has an empty text
    token = rec;
    return true;
  }
  token = rec.substr(0, blank);
  size_t i = rec.find_first_not_of(" \t", blank + 1);
  if (i == std::string::npos) return true;
  if (is_delimiter(rec[i], token)) {
    size_t end = rec.find(rec[i], i + 1);  // unclosed: up to the end of the record
    text = rec.substr(i + 1, (end == std::string::npos ? rec.size() : end) - (i + 1));
  } else {
    size_t last = rec.find_last_not_of(" \t");
    text = rec.substr(i, last + 1 - i);
  }
  return true;
}

bool token_less(const LanguageNode& a, const LanguageNode& b) {
  return std::strcmp(a.token.c_str(), b.token.c_str()) < 0;
}

// Balanced tree over the sorted nodes [lo, hi); the root's index or -1.
int build_tree(int lo, int hi) {
  const int k = hi - lo;
  if (k <= 0) return -1;
  const int root = k == 3 ? lo + 1 : lo + (k - 2) / 2;
  g_language_nodes[root].left = build_tree(lo, root);
  g_language_nodes[root].right = build_tree(root + 1, hi);
  return root;
}

int find_node(const char* token, int* depth) {
  int n = g_language_root;
  *depth = 0;
  while (n >= 0) {
    ++*depth;
    int c = std::strcmp(token, g_language_nodes[n].token.c_str());
    if (c == 0) return n;
    n = c < 0 ? g_language_nodes[n].left : g_language_nodes[n].right;
  }
  return -1;
}

// Looks up the tokens of the translate calls quoted in a developer's message list.
void developer_check() {
  std::unique_ptr<FILE, HostFileCloser> list(host_fopen("..\\dhf\\checkmsg.txt", "rb"));
  if (!list) return;
  std::unique_ptr<FILE, HostFileCloser> errors(host_fopen("errormsg.txt", "a"));
  if (!errors) return;
  char line[1025];
  int found = 0, max_depth = 0;
  while (std::fgets(line, sizeof line, list.get())) {
    line[std::strcspn(line, "\r\n")] = 0;
    if (std::strstr(line, "m_translate")) continue;
    const char* call = std::strstr(line, "translate");
    if (!call) continue;
    const char* open = std::strchr(call, '"');
    if (!open) continue;
    const char* close = std::strchr(open + 1, '"');
    if (!close) continue;
    std::string token(open + 1, close);
    ++found;
    int depth = 0;
    if (find_node(token.c_str(), &depth) < 0) {
      i_fprintf(stderr, "Token %s not found in:\n%s\n", token.c_str(), line);
      std::fprintf(errors.get(), "Token %s not found in:\n%s\n", token.c_str(), line);
    }
    max_depth = std::max(max_depth, depth);
  }
  i_fprintf(stderr, "Tokens Found: %d\n", found);
  i_fprintf(stderr, "Max Depth: %d\n", max_depth);
}

}  // namespace

const char* language_file_name(int index) {
  static const char* const names[kLanguageCount] = {
      "ENGLISH.LNG", "GERMAN.LNG", "FRENCH.LNG", "SPANISH.LNG", "ITALIAN.LNG",
      "LANG5.LNG",   "LANG6.LNG",  "LANG7.LNG",  "LANG8.LNG",   "LANG9.LNG"};
  return names[(index < 0 || index >= kLanguageCount) ? 0 : index];
}

namespace {

// Records of a file, in file order.
std::vector<LanguageNode> read_language(FILE* f) {
  std::vector<LanguageNode> read;
  LanguageReader in{f};
  std::string rec, token, text;
  bool at_end = false;
  while (!at_end) {
    if (!read_record(in, rec, at_end)) continue;
    if (parse_record(rec, token, text)) read.push_back({token, text});
  }
  return read;
}

// Puts a file's records over the texts already loaded.
void merge_language(std::vector<LanguageNode> read) {
  // Of equal tokens the one read later comes first; tokens of the new file replace
  // the earlier texts, and earlier tokens it lacks stay.
  std::reverse(read.begin(), read.end());
  std::vector<LanguageNode> merged = std::move(read);
  std::stable_sort(merged.begin(), merged.end(), token_less);
  const size_t fresh = merged.size();
  for (LanguageNode& old : g_language_nodes) {
    if (std::binary_search(merged.begin(), merged.begin() + fresh, old, token_less)) continue;
    merged.push_back(std::move(old));
  }
  std::stable_sort(merged.begin(), merged.end(), token_less);
  g_language_nodes = std::move(merged);
  g_language_root = build_tree(0, int(g_language_nodes.size()));
}

// The tokens of the program that the records do not define.
std::vector<const char*> missing_program_tokens(const std::vector<LanguageNode>& read) {
  std::vector<const char*> missing;
  for (const char* token : kProgramTokens) {
    const bool found = std::any_of(read.begin(), read.end(),
                                   [&](const LanguageNode& n) { return n.token == token; });
    if (!found) missing.push_back(token);
  }
  return missing;
}

// Files whose missing texts were reported already: a file loaded again says it once.
std::set<std::string> g_reported_gaps;
// A report names at most this many of the missing tokens.
constexpr size_t kGapsNamed = 4;

}  // namespace

int language_load_stream(FILE* f) {
  std::vector<LanguageNode> read = read_language(f);
  const int count = int(read.size());
  merge_language(std::move(read));
  return count;
}

bool language_try_load(int index, std::string* fault) {
  const char* name = language_file_name(index);
  // Read only: a read-only installation loads as well.
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(name, "rb"));
  if (!f) {
    *fault = host_run_failure_text(name, errno);
    return false;
  }
  std::vector<LanguageNode> read = read_language(f.get());
  f.reset();
  const std::vector<const char*> missing = missing_program_tokens(read);
  constexpr size_t kTokens = std::size(kProgramTokens);
  if (missing.size() == kTokens) {
    *fault = host_run_name(name) + ": not a language file: it defines none of the " +
             std::to_string(kTokens) + " texts the program uses";
    return false;
  }
  const int count = int(read.size());
  merge_language(std::move(read));
  i_fprintf(stderr, "Tokens Read: %d\n", count);
  if (!missing.empty() && g_reported_gaps.insert(name).second) {
    std::string first;
    for (size_t i = 0; i < missing.size() && i < kGapsNamed; ++i)
      first += std::string(i ? ", " : "") + missing[i];
    if (missing.size() > kGapsNamed) first += ", ...";
    const bool stand_in = std::all_of(missing.begin(), missing.end(), [](const char* token) {
      int depth = 0;
      return find_node(token, &depth) >= 0;
    });
    // Token names in place of texts are what the player would read: that is told until a key.
    if (stand_in)
      i_report("%s lacks %zu of the %zu texts the program uses (%s): the texts loaded before stand in\n",
               name, missing.size(), kTokens, first.c_str());
    else
      i_ReportUntilKey(kStateTextsMissing,
                       "%s lacks %zu of the %zu texts the program uses (%s): their token names are shown "
                       "instead\n",
                       name, missing.size(), kTokens, first.c_str());
  }
  developer_check();
  return true;
}

void load_language(int index) {
  std::string fault;
  if (language_try_load(index, &fault)) return;
  game_refuse(-1, std::string("Cannot load ") + language_file_name(index) + "\n" + fault);
}

const char* translate(const char* token) {
  if (!token) return token;
  int n = find_node(token, &g_language_depth);
  return n < 0 ? token : g_language_nodes[n].text.c_str();
}

void language_clear() {
  g_language_nodes.clear();
  g_reported_gaps.clear();
  g_language_root = -1;
}

int language_last_depth() { return g_language_depth; }
