// One acknowledgement row: a credited model, package or project with its licence, web address,
// note and, for some licences, the full licence text. Plain value; any thread.
#pragma once

#include <optional>
#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct Attribution {
    std::string id;
    std::string name;
    std::string licence;  // "CC-BY-4.0", "OpenMDW-1.1", "Apache-2.0" or "MIT"
    std::string url;
    std::string notes;
    std::optional<std::string> licenceText;

    /// All six fields equal, texts canonically equivalent.
    friend bool operator==(const Attribution& a, const Attribution& b) {
        return sameText(a.id, b.id) && sameText(a.name, b.name) && sameText(a.licence, b.licence) &&
               sameText(a.url, b.url) && sameText(a.notes, b.notes) && sameOptionalText(a.licenceText, b.licenceText);
    }
};

}  // namespace voxwell::core
