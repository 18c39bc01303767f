// Any stored bytes given to the two voice-vector readers. The first two bytes choose the
// dimension. The list reader either refuses the data or gives vectors that pack back to exactly
// the same bytes; the one-vector reader gives nothing or a finite vector of unit length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "VoxwellCore/voices/VoiceVector.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using voxwell::core::VoiceVector;
    if (size < 2) return 0;
    // Small dimensions mostly, with a sign bit so that 0, negative and huge ones come up too.
    const auto chooser = static_cast<std::int16_t>(data[0] | data[1] << 8);
    const std::int64_t dimension = chooser < -16000 ? std::int64_t{chooser} << 48 : chooser % 64;
    const voxwell::platform::ByteView bytes(data + 2, size - 2);

    const auto vectors = VoiceVector::unpacked(bytes, dimension);
    if (!vectors.empty()) {
        if (VoiceVector::packed(vectors) != voxwell::platform::Bytes(bytes.begin(), bytes.end())) std::abort();
        for (const auto& vector : vectors) {
            if (static_cast<std::int64_t>(vector.dimension()) != dimension) std::abort();
        }
    }
    for (const auto expected : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{dimension}}) {
        if (const auto vector = VoiceVector::fromPacked(bytes, expected)) {
            float sumOfSquares = 0;
            for (float v : vector->values()) {
                if (!std::isfinite(v)) std::abort();
                sumOfSquares += v * v;
            }
            if (!(std::fabs(std::sqrt(sumOfSquares) - 1.0f) < 1e-3f)) std::abort();
            (void)VoiceVector::cosine(*vector, vectors.empty() ? *vector : vectors.front());
        }
    }
    return 0;
}
