/*
 * Checks the complex transform against a sum written out from the definition, then runs the
 * inverse over the result to recover the input times the length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/ComplexDFT.h"

namespace voxwell::platform {
namespace {

TEST(ComplexDFT, ForwardIsENegativeIAndInverseIsUnnormalised) {
    constexpr std::size_t n = 16;
    auto forward = ComplexDFT::create(n, ComplexDFT::Direction::forward);
    auto inverse = ComplexDFT::create(n, ComplexDFT::Direction::inverse);
    ASSERT_TRUE(forward && inverse);
    std::vector<double> re(n), im(n), outRe(n), outIm(n);
    for (std::size_t i = 0; i < n; ++i) {
        re[i] = std::cos(0.7 * double(i)) + 0.1 * double(i);
        im[i] = std::sin(1.3 * double(i));
    }
    forward->transform(re.data(), im.data(), outRe.data(), outIm.data());
    for (std::size_t k = 0; k < n; ++k) {
        double sumRe = 0, sumIm = 0;
        // Multiplies each sample by cos(angle) + i sin(angle), real and imaginary parts apart; the
        // minus in angle is the forward sign being tested.
        for (std::size_t t = 0; t < n; ++t) {
            const double angle = -2 * std::numbers::pi * double(k * t) / double(n);
            sumRe += re[t] * std::cos(angle) - im[t] * std::sin(angle);
            sumIm += re[t] * std::sin(angle) + im[t] * std::cos(angle);
        }
        EXPECT_NEAR(outRe[k], sumRe, 1e-12) << k;
        EXPECT_NEAR(outIm[k], sumIm, 1e-12) << k;
    }
    // Overwrites the spectrum, so the forward checks have to come first. Nothing divides by n, so
    // each sample comes back 16 times as large.
    inverse->transform(outRe.data(), outIm.data(), outRe.data(), outIm.data());  // in place
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(outRe[i], double(n) * re[i], 1e-12);
        EXPECT_NEAR(outIm[i], double(n) * im[i], 1e-12);
    }
    EXPECT_FALSE(ComplexDFT::create(0, ComplexDFT::Direction::forward));
}

}  // namespace
}  // namespace voxwell::platform
