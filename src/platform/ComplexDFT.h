// Double-precision complex DFT of one fixed length on split real and imaginary arrays, unnormalised
// in both directions. A set-up is built once and reused; one set-up serves one thread at a time
// (it keeps its own scratch), different set-ups may run on different threads.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace voxwell::platform {

class ComplexDFT {
public:
    /// forward: X[k] = Σ x[n]·e^(−2πikn/N); inverse: the same with e^(+2πikn/N), no 1/N.
    enum class Direction { forward, inverse };

    /// A set-up for `size` points, or none when the size is 0 or memory runs out.
    static std::optional<ComplexDFT> create(std::size_t size, Direction direction);

    ComplexDFT(ComplexDFT&&) noexcept;
    ComplexDFT& operator=(ComplexDFT&&) noexcept;
    ~ComplexDFT();

    std::size_t size() const { return size_; }

    /// Transforms `size` points; the output arrays may be the input arrays.
    void transform(const double* inReal, const double* inImag, double* outReal, double* outImag);

private:
    struct Engine;
    ComplexDFT(std::size_t size, std::unique_ptr<Engine> engine);

    std::size_t size_ = 0;
    std::unique_ptr<Engine> engine_;
    std::vector<std::complex<double>> in_;
    std::vector<std::complex<double>> out_;
};

}  // namespace voxwell::platform
