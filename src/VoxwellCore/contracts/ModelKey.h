// The identity of one language model (the built-in on-device model, a model on a local server, a
// hosted model, or a key text this version does not know) with its "|"-separated text form, the id.
// Plain values, usable as hashed keys; any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "VoxwellCore/contracts/ServerKind.h"

namespace voxwell::core {

class ModelKey {
public:
    struct Apple {};
    struct Local {
        ServerKind server;
        std::string model;
    };
    struct Hosted {
        std::string company;
        std::string model;
    };
    /// A key text that names no known case, held exactly as it was read.
    struct Unknown {
        std::string text;
    };
    using Case = std::variant<Apple, Local, Hosted, Unknown>;

    /// Most UTF-8 bytes of the id of a key that may be shared between devices.
    static constexpr std::size_t maxIdBytes = 160;
    /// Most UTF-8 bytes of the model name of a shared local or hosted key.
    static constexpr std::size_t maxModelBytes = 120;

    /// The case exactly as given: a `Local` keeps its model name without the tag rule.
    explicit ModelKey(Case value) : case_(std::move(value)) {}

    static ModelKey apple() { return ModelKey(Apple{}); }
    /// A local key whose model name has had the tag rule applied: an Ollama model named without a
    /// tag (no ":") is the same model as its ":latest" tag.
    static ModelKey local(ServerKind server, std::string model);
    static ModelKey hosted(std::string company, std::string model) {
        return ModelKey(Hosted{std::move(company), std::move(model)});
    }
    static ModelKey unknown(std::string text) { return ModelKey(Unknown{std::move(text)}); }

    /// The key of an id text. Never fails: a text that names no known case is an unknown key that
    /// keeps the text, so reading and writing it loses nothing.
    static ModelKey parse(std::string_view text);

    const Case& value() const noexcept { return case_; }

    /// "apple", "local|<server>|<model>", "hosted|<company>|<model>", or the unknown key's text.
    /// A hosted company holding "|" gives an id that reads back as another key; peers read these
    /// texts as they are, so the form stays.
    std::string id() const;
    /// The model of a local or hosted key; none for apple and unknown keys.
    std::optional<std::string_view> modelName() const;
    /// True for local and apple keys.
    bool isOnDevice() const noexcept;
    /// The id fits maxIdBytes and a local or hosted model name fits maxModelBytes (UTF-8 bytes of
    /// the texts as given).
    bool isSyncable() const noexcept;

    /// Same case and canonically equivalent payloads (equal NFC forms).
    friend bool operator==(const ModelKey& a, const ModelKey& b);

private:
    std::size_t idBytes() const noexcept;

    Case case_;
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::ModelKey> {
    /// Canonically equivalent keys hash alike.
    std::size_t operator()(const voxwell::core::ModelKey& key) const noexcept;
};
