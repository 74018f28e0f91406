// `janken --data-dir DIR --dump-save`: prints the saved game of DIR as JSON and exits.
#pragma once
#include <iosfwd>
#include <string>

#include "rules/save.h"

/// The record as JSON, members by their names in the file's order.
std::string SaveToJson(const Save& save);

/// Prints the decoded save of `dataDir` on standard output and returns 0; prints why it
/// cannot (no file, or the decoding error) on standard error and returns 1. Reads only.
int DumpSaveCommand(const std::string& dataDir);
int DumpSaveCommand(const std::string& dataDir, std::ostream& out, std::ostream& err);
