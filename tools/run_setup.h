// Prepares a working directory for running the game on a built data set: its
// KESTRAVO.INI names the data folder (relative to the working directory), the language
// files, which the game reads from the working directory, are copied there, and the folder
// "save" for the save games is made beside the INI file when the INI's home= is that folder. The
// planets' object files of the data set's pof/ folder are copied into run/pof/ when missing
// there.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The INI text with the [KESTRAVO] section's data path set to `data_path`; the other
// lines of `existing` are kept.
std::string ini_with_data_path(const std::string& existing, const std::string& data_path);
// The value of home= in the INI text's [KESTRAVO] section, as the game reads it; none without.
std::optional<std::string> ini_home(const std::string& ini);
// Writes run/KESTRAVO.INI, copies data/*.LNG into run, data/pof/*.pof into run/pof when missing
// and makes run/save when the home is run; false with *error.
bool setup_run_dir(const std::filesystem::path& run, const std::filesystem::path& data,
                   std::string* error);
