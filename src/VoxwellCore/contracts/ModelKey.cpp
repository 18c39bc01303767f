/*
 * Turns model keys into id texts and back, and compares, measures and hashes them. A key holds one
 * of four cases in a variant, and most operations visit it with one lambda per case. Parsing does
 * not fail: text that fits no known form becomes an unknown key that keeps it whole, so its id
 * gives the same text again. The id text, its byte count, equality and the hash each handle the
 * cases separately and have to be changed together.
 */
#include "VoxwellCore/contracts/ModelKey.h"

#include <utility>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

namespace {

// Joins several lambdas into one callable whose overloads std::visit picks from by the type held;
// a case without a fitting lambda does not compile.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the template arguments be deduced from the lambdas in the braces.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

constexpr std::string_view appleId = "apple";
constexpr std::string_view localPrefix = "local|";
constexpr std::string_view hostedPrefix = "hosted|";

}  // namespace

ModelKey ModelKey::local(ServerKind server, std::string model) {
    // An Ollama name without a tag means the latest one, so it is completed here and both
    // spellings give the same key: "llama3" becomes "llama3:latest", while "llama3:8b" and an
    // empty name stay as they are.
    if (server == ServerKind::ollama && !model.empty() && model.find(':') == std::string::npos) model += ":latest";
    return ModelKey(Local{server, std::move(model)});
}

// Splits "hosted|acme|a|b" into head "hosted", middle "acme" and tail "a|b".
ModelKey ModelKey::parse(std::string_view text) {
    if (text == appleId) return apple();
    // Three parts at the first two bars; the model keeps any further bars.
    const std::size_t first = text.find('|');
    // Without a first bar the second is set to npos too, so the single test below covers both;
    // searching from npos + 1 would wrap round to 0.
    const std::size_t second = first == std::string_view::npos ? first : text.find('|', first + 1);
    if (second == std::string_view::npos) return unknown(std::string(text));
    const std::string_view head = text.substr(0, first);
    const std::string_view middle = text.substr(first + 1, second - first - 1);
    const std::string_view tail = text.substr(second + 1);
    if (middle.empty() || tail.empty()) return unknown(std::string(text));
    if (head == "local") {
        const auto server = parseServerKind(middle);
        if (!server) return unknown(std::string(text));
        // Going through local() applies the tag rule to parsed text as well, so the id of the
        // result can be longer than the text read.
        return local(*server, std::string(tail));
    }
    if (head == "hosted") return hosted(std::string(middle), std::string(tail));
    return unknown(std::string(text));
}

std::string ModelKey::id() const {
    return std::visit(Overloaded{
                          [](const Apple&) { return std::string(appleId); },
                          [](const Local& local) {
                              std::string id(localPrefix);
                              id += rawValue(local.server);
                              id += '|';
                              return id += local.model;
                          },
                          [](const Hosted& hosted) {
                              std::string id(hostedPrefix);
                              id += hosted.company;
                              id += '|';
                              return id += hosted.model;
                          },
                          [](const Unknown& unknown) { return unknown.text; },
                      },
                      case_);
}

// Adds up the length of what id() would build without building it, so the two must change
// together. For company "acme" and model "m1": 7 for the prefix, 4, 1 for the bar and 2 make 14,
// the length of "hosted|acme|m1".
std::size_t ModelKey::idBytes() const noexcept {
    return std::visit(Overloaded{
                          [](const Apple&) { return appleId.size(); },
                          [](const Local& local) {
                              return localPrefix.size() + rawValue(local.server).size() + 1 + local.model.size();
                          },
                          [](const Hosted& hosted) {
                              return hostedPrefix.size() + hosted.company.size() + 1 + hosted.model.size();
                          },
                          [](const Unknown& unknown) { return unknown.text.size(); },
                      },
                      case_);
}

// The view points into this key's own string, so it must not outlive the key or a change to it.
std::optional<std::string_view> ModelKey::modelName() const {
    if (const auto* local = std::get_if<Local>(&case_)) return local->model;
    if (const auto* hosted = std::get_if<Hosted>(&case_)) return hosted->model;
    return std::nullopt;
}

bool ModelKey::isOnDevice() const noexcept {
    return std::holds_alternative<Local>(case_) || std::holds_alternative<Apple>(case_);
}

// Both limits count bytes, not characters, and are inclusive. Apple and unknown keys have no model
// name, so only the limit on the whole id applies to them.
bool ModelKey::isSyncable() const noexcept {
    if (idBytes() > maxIdBytes) return false;
    const auto model = modelName();
    return !model || model->size() <= maxModelBytes;
}

bool operator==(const ModelKey& a, const ModelKey& b) {
    // Has to come first: the std::get calls below rely on both keys holding the same case and
    // would throw otherwise.
    if (a.case_.index() != b.case_.index()) return false;
    return std::visit(Overloaded{
                          [](const ModelKey::Apple&) { return true; },
                          [&](const ModelKey::Local& local) {
                              const auto& other = std::get<ModelKey::Local>(b.case_);
                              return local.server == other.server && sameText(local.model, other.model);
                          },
                          [&](const ModelKey::Hosted& hosted) {
                              const auto& other = std::get<ModelKey::Hosted>(b.case_);
                              return sameText(hosted.company, other.company) && sameText(hosted.model, other.model);
                          },
                          [&](const ModelKey::Unknown& unknown) {
                              return sameText(unknown.text, std::get<ModelKey::Unknown>(b.case_).text);
                          },
                      },
                      a.case_);
}

}  // namespace voxwell::core

// Feeds in the same parts that equality compares, as unordered containers need equal keys to hash
// equally; a field added to one belongs in the other.
std::size_t std::hash<voxwell::core::ModelKey>::operator()(const voxwell::core::ModelKey& key) const noexcept {
    using voxwell::core::ModelKey;
    // Starting from the case index sets the cases apart, and for Apple, which adds nothing, it is
    // the whole hash.
    std::size_t seed = key.value().index();
    std::visit(voxwell::core::Overloaded{
                   [](const ModelKey::Apple&) {},
                   [&](const ModelKey::Local& local) {
                       voxwell::core::hashCombine(seed, static_cast<std::size_t>(local.server));
                       voxwell::core::hashCombine(seed, voxwell::core::hashText(local.model));
                   },
                   [&](const ModelKey::Hosted& hosted) {
                       voxwell::core::hashCombine(seed, voxwell::core::hashText(hosted.company));
                       voxwell::core::hashCombine(seed, voxwell::core::hashText(hosted.model));
                   },
                   [&](const ModelKey::Unknown& unknown) {
                       voxwell::core::hashCombine(seed, voxwell::core::hashText(unknown.text));
                   },
               },
               key.value());
    return seed;
}
