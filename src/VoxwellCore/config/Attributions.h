// The acknowledgements table the app's acknowledgements screen lists, with the licence texts and
// licence pages it shows. Constant data, built once on first use: any thread.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/config/Attribution.h"

namespace voxwell::core::Attributions {

/// The models and the package the app is built on, in the order the screen shows them.
const std::vector<Attribution>& primary();
/// The further credits, shown after the primary ones.
const std::vector<Attribution>& secondary();
/// `primary()` followed by `secondary()`.
const std::vector<Attribution>& all();
const std::set<std::string, std::less<>>& ids();
/// The licences whose rows carry their full text.
const std::set<std::string, std::less<>>& licencesWithText();

/// The stored licence texts. Where no published copy could be had, a text names the licence and
/// where it is published.
std::string_view openMDWLicenceText();
std::string_view apacheLicenceText();
std::string_view dictationAppLicenceText();
std::string_view updateFrameworkLicenceText();

inline constexpr std::string_view ccByLicenceURL = "https://creativecommons.org/licenses/by/4.0/";
inline constexpr std::string_view apacheLicenceURL = "https://www.apache.org/licenses/LICENSE-2.0";
inline constexpr std::string_view openMDWLicenceURL =
    "https://raw.githubusercontent.com/OpenMDW/OpenMDW/refs/heads/main/1.1/LICENSE.openmdw";
inline constexpr std::string_view mitLicenceURL = "https://opensource.org/license/mit/";

/// The page of a licence identifier (exact, case-sensitive); none for another text.
std::optional<std::string_view> licenceURL(std::string_view licence);

}  // namespace voxwell::core::Attributions
