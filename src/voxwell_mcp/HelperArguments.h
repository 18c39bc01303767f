// The helper's command line: serve (the MCP server over stdio), `pair` (a one-shot set-up with a
// ticket), --version, --help, or a line it cannot read. A plain value; any thread may use it.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace voxwell::mcp {

class HelperArguments {
public:
    enum class Kind { serve, pair, version, help, invalid };

    static HelperArguments serve(std::optional<std::string> client, std::optional<std::string> ticket) {
        return HelperArguments(Kind::serve, std::move(client), std::move(ticket));
    }
    static HelperArguments pair(std::optional<std::string> client, std::optional<std::string> ticket) {
        return HelperArguments(Kind::pair, std::move(client), std::move(ticket));
    }
    static HelperArguments version() { return HelperArguments(Kind::version); }
    static HelperArguments help() { return HelperArguments(Kind::help); }
    static HelperArguments invalid() { return HelperArguments(Kind::invalid); }

    /// Reads the words after the program name. "--version" anywhere wins, then "--help"; "pair"
    /// counts only as the first word; the rest are flag and value pairs, the last of a flag
    /// winning. A --client value becomes its display name; a --ticket value that is not a long
    /// token is dropped. Any other word where a flag belongs, or a flag without a value, is invalid.
    static HelperArguments parse(std::span<const std::string> words);

    Kind kind() const { return kind_; }
    /// The display name of the Claude app, of `serve` and `pair`; none otherwise.
    const std::optional<std::string>& client() const { return client_; }
    /// A well-formed setup ticket, of `serve` and `pair`; none otherwise.
    const std::optional<std::string>& ticket() const { return ticket_; }

    friend bool operator==(const HelperArguments&, const HelperArguments&) = default;

private:
    explicit HelperArguments(Kind kind, std::optional<std::string> client = std::nullopt,
                             std::optional<std::string> ticket = std::nullopt)
        : kind_(kind), client_(std::move(client)), ticket_(std::move(ticket)) {}

    Kind kind_;
    std::optional<std::string> client_;
    std::optional<std::string> ticket_;
};

/// The usage text, seven lines each ended by a line feed.
extern const std::string_view usageText;

}  // namespace voxwell::mcp
