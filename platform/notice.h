// The copyright and licence notice that both programs show in --version and About.
#pragma once

#include <string_view>

namespace floppex {

inline constexpr std::string_view kCopyright = "Copyright (C) 2026 The Floppex developers";
/// The lines that follow the version in --version, as GNU programs give them.
inline constexpr std::string_view kLicenceNotice =
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

} // namespace floppex
