/*
 * Runs a complex DFT of fixed length through kissfft. The plan and both work buffers are allocated
 * at creation, and each transform interleaves the split input, runs the plan and splits the result
 * again.
 */
#include "platform/ComplexDFT.h"

#include <kissfft/kissfft.hh>

#include <new>
#include <stdexcept>

namespace voxwell::platform {

struct ComplexDFT::Engine {
    kissfft<double> fft;
};

ComplexDFT::ComplexDFT(std::size_t size, std::unique_ptr<Engine> engine)
    : size_(size), engine_(std::move(engine)), in_(size), out_(size) {}

// The moves and the destructor are defined here because the owning pointer needs the complete
// Engine type.
ComplexDFT::ComplexDFT(ComplexDFT&&) noexcept = default;
ComplexDFT& ComplexDFT::operator=(ComplexDFT&&) noexcept = default;
ComplexDFT::~ComplexDFT() = default;

std::optional<ComplexDFT> ComplexDFT::create(std::size_t size, Direction direction) {
    if (size == 0) return std::nullopt;
    try {
        auto engine = std::make_unique<Engine>(Engine{kissfft<double>(size, direction == Direction::inverse)});
        return ComplexDFT(size, std::move(engine));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

void ComplexDFT::transform(const double* inReal, const double* inImag, double* outReal, double* outImag) {
    // The whole input is copied before any output is written, which is what lets the outputs be
    // the inputs.
    for (std::size_t i = 0; i < size_; ++i) in_[i] = {inReal[i], inImag[i]};
    engine_->fft.transform(in_.data(), out_.data());
    for (std::size_t i = 0; i < size_; ++i) {
        outReal[i] = out_[i].real();
        outImag[i] = out_[i].imag();
    }
}

}  // namespace voxwell::platform
