// Fuzzes the JSON-RPC validator and the JSON reader and writer: nothing may crash, and every value
// read must write as JSON that reads back equal and writes back to the same bytes. The core's
// language-hint and word-list readers run on the same values: they either fail with a decoding
// error or read a value that writes back to JSON reading as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/contracts/LanguageHint.h"
#include "VoxwellCore/contracts/VocabularyTerm.h"
#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/protocol/RPCEncode.h"
#include "VoxwellMCP/protocol/RPCMessage.h"

using namespace voxwell::mcp;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

template <class Record>
void checkRecordReader(const JSONValue& value) {
    try {
        const Record record = Record::fromJSON(value);
        check(Record::fromJSON(JSONValue::parse(record.toJSON().encoded())) == record);
    } catch (const voxwell::core::DecodingError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const auto message = RPCMessage::parse(bytes);
    if (const auto* error = std::get_if<RPCError>(&message)) {
        check(*error == RPCError::parseError() || *error == RPCError::invalidRequest());
        const JSONValue reply = JSONValue::parse(RPCEncode::error(std::nullopt, *error));
        check(reply.member("error")->member("code")->intValue() == error->code);
    } else {
        const auto& parsed = std::get<RPCMessage>(message);
        if (const auto id = parsed.id()) {
            const auto reply = RPCMessage::parse(RPCEncode::result(*id, JSONValue()));
            check(std::get<RPCMessage>(reply).id() == id);
        }
    }

    JSONValue value;
    try {
        value = JSONValue::parse(bytes);
    } catch (const JSONParseError&) {
        return 0;
    }
    const std::string written = value.encoded();
    const JSONValue reread = JSONValue::parse(written);  // throws (and so fails) if not JSON
    check(reread.encoded() == written);
    check(reread == value);  // the reader yields no NaN, so equality must hold
    check(JSONValue::parse(value.encoded(JSONWriteOptions{.sortKeys = false})).encoded() == written);

    checkRecordReader<voxwell::core::LanguageHint>(value);
    checkRecordReader<voxwell::core::VocabularyTerm>(value);
    return 0;
}
