// What one device publishes about itself to the user's other devices: two flags, an optional name
// and job, and its model rows. Rows keep their key and state as texts, so a key or a letter that
// this version does not know travels unchanged. A plain value; any thread. ModelRowCodec turns
// whole reports into bytes and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/contracts/ModelKey.h"
#include "VoxwellCore/contracts/RowStatus.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct DeviceReport {
    struct Job {
        platform::Uuid r;
        std::int64_t s = 0;

        friend bool operator==(const Job&, const Job&) = default;
    };

    struct Row {
        std::string k;  // a ModelKey id
        std::string s;  // a RowStatus letter
        std::int64_t f = 0;
        std::optional<std::int64_t> rs;
        std::optional<std::string> p;
        std::optional<std::string> m;
        std::optional<std::int64_t> ctx;
        std::optional<bool> t;

        /// The key `k` names; an unknown key for a text that names none.
        ModelKey key() const { return ModelKey::parse(k); }
        /// The state `s` names; none for any other text.
        std::optional<RowStatus> status() const { return parseRowStatus(s); }

        /// Field by field, texts as canonically equivalent.
        friend bool operator==(const Row& a, const Row& b);
    };

    /// Every report built here is version 1.
    std::int64_t v = 1;
    bool auto_ = false;  // "auto" (a C++ keyword)
    bool away = false;
    std::optional<std::string> name;
    std::optional<Job> job;
    std::vector<Row> rows;

    /// The record's JSON object, optional fields left out when none; the writer orders the keys.
    mcp::JSONValue toJSON() const;
    /// Lenient: defaults for missing members, a job that cannot be read is none, but one row
    /// that cannot be read fails the whole report. Throws DecodingError.
    static DeviceReport fromJSON(const mcp::JSONValue& value);

    friend bool operator==(const DeviceReport& a, const DeviceReport& b);
};

}  // namespace voxwell::core
