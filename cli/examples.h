// An example at the foot of each command's --help.
#pragma once

#include <CLI/CLI.hpp>

#include <span>
#include <string_view>
#include <utility>

namespace floppex::cli {

/// The commands and one example command line each, in --help order.
std::span<const std::pair<std::string_view, std::string_view>> commandExamples();

/// Puts the example of each command of app at the foot of its help.
void addExamples(CLI::App& app);

} // namespace floppex::cli
