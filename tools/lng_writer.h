// Language files (.LNG) from readable tables. A source line is "TOKEN<tab>text";
// lines that are empty or begin with '#' are skipped. The writer picks a quoting that
// reads back exactly, and refuses texts the format cannot carry.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using LanguageText = std::pair<std::string, std::string>;  // token, text

// Appends the entries of one source table; false with "file:line: reason" in *error.
bool lng_parse_source(const std::string& source, const std::string& file_name,
                      std::vector<LanguageText>& out, std::string* error);
// The tables of one language folder (its *.txt, merged in file-name order, so that every
// area of the game keeps its texts in a file of its own); false with the reason.
bool lng_read_folder(const std::filesystem::path& folder, std::vector<LanguageText>* out, std::string* error);
// The .LNG text of the entries (one record per line, CRLF line ends); empty with the
// reason in *error when a token is defined twice or a text cannot be written.
std::string lng_encode(const std::vector<LanguageText>& entries, std::string* error);
