/*
 * Subtracts an estimated echo from the microphone in four passes over one list of blocks. process
 * turns the policy's seconds into sample counts, creates one Workspace and hands both to
 * analyseAndClean. Delays are drawn from neighbouring blocks' peaks and filters may be lent to
 * neighbours on either side, so pass 1 must finish before pass 2, and pass 3 before pass 4. The
 * workspace's buffers are reused from block to block, so what a later pass needs is kept in Block.
 * Tallies of several runs can be added before makeReport turns the totals into medians and
 * decibels.
 */
#include "VoxwellCore/audio/EchoCanceller.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "VoxwellCore/audio/EchoCancellerWorkspace.h"

namespace voxwell::core::EchoCanceller {
namespace {

/// round(seconds × rate), halves away from zero; none when the product is not finite or its
/// rounded value does not fit 64 bits.
std::optional<std::int64_t> samplesOf(double seconds, std::int64_t rate) {
    const double rounded = std::round(seconds * static_cast<double>(rate));
    constexpr double limit = 9223372036854775808.0;  // 2^63
    // The negated range also refuses NaN, which fails both comparisons; casting it to an integer
    // would be undefined.
    if (!(rounded > -limit && rounded < limit)) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

/// The sample counts of one run, derived from the policy and the rate.
struct Geometry {
    std::int64_t frames, taps, block, hop, maxDelay, lead, neighbour, lags, size;
};

std::optional<Geometry> geometryOf(std::int64_t frames, std::int64_t rate, const EchoCancellerPolicy& policy) {
    const auto filter = samplesOf(policy.filterSeconds, rate);
    const auto blockLength = samplesOf(policy.blockSeconds, rate);
    const auto hopLength = samplesOf(policy.hopSeconds, rate);
    const auto maxDelay = samplesOf(policy.maxDelaySeconds, rate);
    const auto lead = samplesOf(policy.leadSeconds, rate);
    const auto neighbour = samplesOf(policy.neighbourSeconds, rate);
    if (!filter || !blockLength || !hopLength || !maxDelay || !lead || !neighbour) return std::nullopt;

    Geometry g{};
    g.frames = frames;
    g.taps = std::max<std::int64_t>(8, *filter);
    if (g.taps > frames / 4) return std::nullopt;  // frames < 4 × taps, without forming 4 × taps
    // taps is at most a quarter of frames here, so 2 × taps cannot overflow and the cap at frames
    // still leaves a block at least twice the filter's length.
    g.block = std::min(std::max(2 * g.taps, *blockLength), frames);
    // At least 1 so that blockStarts advances, and at most a block so that no samples fall between
    // two blocks.
    g.hop = std::max<std::int64_t>(1, std::min(g.block, *hopLength));
    g.maxDelay = std::max<std::int64_t>(0, *maxDelay);
    g.lead = std::max<std::int64_t>(0, *lead);
    g.neighbour = *neighbour;  // not clamped: a negative radius gives no block a neighbour
    if (__builtin_add_overflow(g.maxDelay, g.taps, &g.lags)) return std::nullopt;
    std::int64_t span = 0;
    // The bound of 2^62 lets the doubling below end without overflow. With the default policy at
    // 48000 Hz, block 192000 plus lags 42144 (36000 + 6144) gives a span of 234144 and a size of
    // 262144.
    if (__builtin_add_overflow(g.block, g.lags, &span) || span > (std::int64_t{1} << 62)) return std::nullopt;
    g.size = 1;
    while (g.size < span) g.size *= 2;
    return g;
}

double sumOfSquares(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v * v;
    return sum;
}

void load(std::vector<double>& target, const std::vector<float>& source, std::int64_t start) {
    std::copy(source.begin() + start, source.begin() + start + static_cast<std::ptrdiff_t>(target.size()),
              target.begin());
}

bool inNeighbourhood(const Block& a, const Block& b, std::int64_t neighbour) {
    return std::abs(a.start - b.start) <= neighbour;  // starts are never negative: no overflow
}

std::vector<std::int64_t> blockStarts(std::int64_t frames, std::int64_t block, std::int64_t hop) {
    std::vector<std::int64_t> starts;
    const std::int64_t last = frames - block;
    for (std::int64_t start = 0; start <= last; start += hop) {
        starts.push_back(start);
        if (start > last - hop) break;  // the next start would pass the last; never overflows
    }
    // Adds a block flush with the end when the hops miss it, so the tail is covered too: 10 frames
    // with block 4 and hop 4 give starts 0, 4 and 6.
    if (starts.empty() || starts.back() != last) starts.push_back(last);
    return starts;
}

ProcessResult analyseAndClean(const std::vector<float>& microphone, const std::vector<float>& reference,
                              std::int64_t rate, const EchoCancellerPolicy& policy, const Geometry& g,
                              Workspace& ws, std::int64_t measureFrom, std::int64_t measureTo, bool measureAll) {
    // Starts as a copy of the microphone, so samples beyond a shorter reference keep their value.
    ProcessResult result{microphone, {}};
    Tally& tally = result.tally;
    auto counted = [&](std::int64_t position) {
        return measureAll || (measureFrom <= position && position < measureTo);
    };

    std::vector<Block> blocks;
    for (std::int64_t start : blockStarts(g.frames, g.block, g.hop)) {
        Block block;
        block.start = start;
        blocks.push_back(std::move(block));
        if (counted(start)) ++tally.blocks;
    }

    const auto blockSize = static_cast<std::size_t>(g.block);
    std::vector<double> window(blockSize);
    std::vector<float> window32(blockSize);
    const double denominator = static_cast<double>(std::max<std::int64_t>(g.block, 2) - 1);
    for (std::size_t i = 0; i < blockSize; ++i) {
        // A Hann window raised by 0.001, so that it stays above zero at the block's ends. The
        // weights that pass 4 divides by are then positive even where a single block covers a
        // sample.
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / denominator) + 0.001;
        window32[i] = static_cast<float>(window[i]);
    }
    // Decibels to mean power per sample: -60 gives 1e-6, so a block of 192000 samples needs a
    // reference energy above 0.192.
    const double floor = std::pow(10.0, policy.referenceFloorDB / 10);

    // Pass 1: activity and the cross-correlation peak.
    for (Block& b : blocks) {
        load(ws.x, reference, b.start);
        load(ws.y, microphone, b.start);
        const double es = sumOfSquares(ws.x);
        const double em = sumOfSquares(ws.y);
        // A silent microphone is refused as well, because em is a divisor both below and in pass
        // 3.
        if (!(es > floor * static_cast<double>(g.block) && em > 0)) continue;
        b.active = true;
        if (counted(b.start)) ++tally.activeBlocks;
        ws.correlate(false);
        // Starting below zero makes lag 0 the first candidate even if the correlation is zero
        // throughout; the strict comparison keeps the shortest lag on a tie. Magnitudes are
        // compared, so an echo of inverted polarity is found too.
        double best = -1;
        for (std::int64_t k = 0; k <= g.maxDelay; ++k) {
            const double magnitude = std::abs(ws.cross[static_cast<std::size_t>(k)]);
            if (magnitude > best) {
                best = magnitude;
                b.peakLag = k;
            }
        }
        // Dividing by the root of both energies makes the test independent of loudness: a peak of
        // 0.9 with energies 4 and 9 gives 0.9 / 6 = 0.15, which passes the default 0.1.
        b.pointsAtEcho = policy.minPeakCorrelation <= std::abs(ws.cross[static_cast<std::size_t>(b.peakLag)]) /
                                                          std::sqrt(em * es);
    }

    // Pass 2: the delay, the median peak of the pointing blocks nearby (the upper middle one).
    std::vector<std::int64_t> lags;
    for (Block& b : blocks) {
        if (!b.active) continue;
        lags.clear();
        for (const Block& other : blocks) {
            if (other.pointsAtEcho && inNeighbourhood(b, other, g.neighbour)) lags.push_back(other.peakLag);
        }
        if (lags.empty()) continue;
        std::sort(lags.begin(), lags.end());
        // The median keeps one stray peak from setting the delay: lags 480, 500 and 9000 give 500.
        // An active block that does not point at an echo itself still gets a delay from neighbours
        // that do.
        b.delay = lags[lags.size() / 2];
    }

    // Pass 3: a filter for every block with a delay, counted or not (uncounted ones still lend it).
    const auto taps = static_cast<std::size_t>(g.taps);
    std::vector<double> column(taps);
    std::vector<double> rhs(taps);
    for (Block& b : blocks) {
        if (!b.delay) continue;
        load(ws.x, reference, b.start);
        load(ws.y, microphone, b.start);
        const double em = sumOfSquares(ws.y);
        ws.correlate(true);
        // The filter begins a little before the delay, so a delay of 2000 with lead 960 starts it
        // at lag 1040. As first never exceeds maxDelay, the taps values copied from ws.cross end
        // within g.lags.
        const std::int64_t first = std::max<std::int64_t>(0, *b.delay - g.lead);
        const double a0 = ws.autocorrelation[0];
        std::copy(ws.autocorrelation.begin(), ws.autocorrelation.end(), column.begin());
        // Raising the diagonal slightly keeps the system solvable when the reference is close to
        // periodic or narrow in band.
        column[0] = a0 * (1 + policy.regularisation);
        std::copy(ws.cross.begin() + first, ws.cross.begin() + first + g.taps, rhs.begin());
        auto h = levinson(column, rhs);
        if (!h) continue;
        double fit = 0;
        double norm = 0;
        for (std::size_t k = 0; k < taps; ++k) {
            fit += (*h)[k] * rhs[k];
            norm += (*h)[k] * (*h)[k];
        }
        // h solves the system with the raised diagonal, so h·rhs includes a0 × regularisation ×
        // |h|² on top of hᵀRh, where R is the plain autocorrelation matrix. Taking that off leaves
        // the energy of the predicted echo, which is then compared with the microphone's: 1.5 out
        // of 10 is a share of 0.15.
        const double explained = fit - a0 * policy.regularisation * norm;
        const double share = (std::isnan(explained) ? 0.0 : std::max(0.0, explained)) / em;
        if (share >= policy.minEchoShare) {
            b.filter = std::move(*h);
            b.first = first;
        }
    }

    // Pass 4: echo synthesis by windowed overlap-add.
    const auto frames = static_cast<std::size_t>(g.frames);
    std::vector<float> sum(frames, 0.0f);
    std::vector<float> weight(frames, 0.0f);
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const Block& b = blocks[index];
        const auto start = static_cast<std::size_t>(b.start);
        // The weight is added before any test that may skip the block, so a block that subtracts
        // nothing still pulls the average towards zero and the echo fades in and out. Where two
        // windows are both 0.501 and only one block estimates 0.2, the result is 0.1002 / 1.002 =
        // 0.1.
        for (std::size_t i = 0; i < blockSize; ++i) weight[start + i] += window32[i];
        if (!b.delay) continue;

        // Prefers the block's own filter, else takes the nearest one in the neighbourhood. The
        // donor supplies only the filter and its first lag; the prediction is made at this block's
        // own start.
        const Block* donor = b.filter ? &b : nullptr;
        if (!donor) {
            for (const Block& other : blocks) {  // in block order: the earlier one wins a tie
                if (!other.filter || !inNeighbourhood(b, other, g.neighbour)) continue;
                if (!donor || std::abs(other.start - b.start) < std::abs(donor->start - b.start)) donor = &other;
            }
            if (!donor) continue;
        }
        ws.predict(reference.data(), g.frames, b.start, donor->first, *donor->filter);
        if (donor == &b) {
            if (counted(b.start)) ++tally.ownBlocks;
        } else {
            // A borrowed filter must lower the block's energy.
            load(ws.y, microphone, b.start);
            // An own filter has passed the share test in pass 3, but a borrowed one was fitted to
            // other samples, so its residual is measured here. Equal energy or NaN also leaves the
            // block without an estimate.
            double em = 0;
            double er = 0;
            for (std::size_t i = 0; i < blockSize; ++i) {
                const double r = ws.y[i] - ws.estimate[i];
                em += ws.y[i] * ws.y[i];
                er += r * r;
            }
            if (!(er < em)) continue;
            if (counted(b.start)) ++tally.borrowedBlocks;
        }
        // As first was clamped at zero, this records the donor's delay or the lead, whichever is
        // larger.
        if (counted(b.start)) tally.delays.push_back(donor->first + g.lead);
        for (std::size_t i = 0; i < blockSize; ++i) {
            ws.single[i] = static_cast<float>(ws.estimate[i] * window[i]);
            sum[start + i] += ws.single[i];
        }
    }

    // Cleaning, and measuring in 20 ms frames.
    const auto frameLength = static_cast<std::size_t>(rate > 49 ? rate / 50 : 1);
    for (std::size_t p = 0; p < frames; p += frameLength) {
        const std::size_t end = std::min(p + frameLength, frames);
        double ee = 0;
        double em = 0;
        double ec = 0;
        for (std::size_t i = p; i < end; ++i) {
            // Dividing by the summed windows undoes their scaling and averages the estimates of
            // overlapping blocks.
            const float echo = weight[i] > 0 ? sum[i] / weight[i] : 0.0f;
            const float cleaned = microphone[i] - echo;
            result.cleaned[i] = cleaned;
            ee += static_cast<double>(echo) * echo;
            em += static_cast<double>(microphone[i]) * microphone[i];
            ec += static_cast<double>(cleaned) * cleaned;
        }
        const auto length = static_cast<std::int64_t>(end - p);
        // Only frames whose removed echo has a mean power above 1e-5 (-50 dB) are measured, so
        // stretches without echo do not dilute the reported figures.
        if (counted(static_cast<std::int64_t>(p)) && ee / static_cast<double>(length) > 1e-5) {
            tally.echoEnergy += ee;
            tally.micEnergy += em;
            tally.cleanEnergy += ec;
            tally.measured += length;
        }
    }
    return result;
}

}  // namespace

Tally& Tally::operator+=(const Tally& other) {
    blocks += other.blocks;
    activeBlocks += other.activeBlocks;
    ownBlocks += other.ownBlocks;
    borrowedBlocks += other.borrowedBlocks;
    // The delays themselves are kept, because a median cannot be formed from the medians of parts.
    // other must be a different object: insert may not read from the vector it grows.
    delays.insert(delays.end(), other.delays.begin(), other.delays.end());
    echoEnergy += other.echoEnergy;
    micEnergy += other.micEnergy;
    cleanEnergy += other.cleanEnergy;
    measured += other.measured;
    return *this;
}

ProcessResult process(const std::vector<float>& microphone, const std::vector<float>& reference,
                      std::int64_t sampleRate, const EchoCancellerPolicy& policy, std::int64_t measureFrom,
                      std::int64_t measureTo, bool measureAll) {
    const auto frames = static_cast<std::int64_t>(std::min(microphone.size(), reference.size()));
    if (sampleRate < 1) return {microphone, {}};
    const auto geometry = geometryOf(frames, sampleRate, policy);
    // An empty tally goes with the unchanged signal, so makeReport yields zero counts and no delay
    // or decibel values.
    if (!geometry) return {microphone, {}};
    try {
        auto workspace = Workspace::create(geometry->size, geometry->block, geometry->lags, geometry->taps);
        if (!workspace) return {microphone, {}};
        return analyseAndClean(microphone, reference, sampleRate, policy, *geometry, *workspace, measureFrom,
                               measureTo, measureAll);
    } catch (const std::bad_alloc&) {
        return {microphone, {}};
    } catch (const std::length_error&) {
        return {microphone, {}};
    }
}

Output clean(const std::vector<float>& microphone, const std::vector<float>& reference, std::int64_t sampleRate,
             const EchoCancellerPolicy& policy) {
    auto result = process(microphone, reference, sampleRate, policy, 0, 0, true);
    return {std::move(result.cleaned), makeReport(result.tally, sampleRate)};
}

EchoCancellerReport makeReport(const Tally& tally, std::int64_t sampleRate) {
    EchoCancellerReport report;
    report.blocks = tally.blocks;
    report.activeBlocks = tally.activeBlocks;
    report.ownBlocks = tally.ownBlocks;
    report.borrowedBlocks = tally.borrowedBlocks;
    if (!tally.delays.empty()) {
        std::vector<std::int64_t> sorted = tally.delays;
        std::sort(sorted.begin(), sorted.end());
        report.delaySeconds =
            static_cast<double>(sorted[sorted.size() / 2]) / static_cast<double>(sampleRate);
    }
    if (tally.measured >= 1 && tally.cleanEnergy > 0 && tally.micEnergy > 0) {
        // An echo energy of 0.96 over 960 samples is a mean power of 0.001, or -30 dB; microphone
        // energy 1.0 against cleaned energy 0.1 gives 10 dB removed.
        report.echoDB = 10 * std::log10(tally.echoEnergy / static_cast<double>(tally.measured));
        report.removedDB = 10 * std::log10(tally.micEnergy / tally.cleanEnergy);
    }
    return report;
}

// Grows the solution one unknown at a time, in O(n²) time and O(n) memory. f is the first column
// of the inverse of the leading m × m matrix, and by symmetry f reversed is its last column. For
// column {2, 1} and rhs {3, 3}, x starts as {1.5}; then ef = 0.5, d = 0.75, f = {2/3, -1/3} and
// gain = 1.5, which gives x = {1, 1}.
std::optional<std::vector<double>> levinson(const std::vector<double>& column, const std::vector<double>& rhs) {
    const std::size_t n = std::min(column.size(), rhs.size());
    if (n == 0 || !(column[0] > 0)) return std::nullopt;
    std::vector<double> f{1 / column[0]};
    std::vector<double> x{rhs[0] / column[0]};
    f.reserve(n);
    x.reserve(n);
    std::vector<double> next;
    next.reserve(n);
    for (std::size_t m = 1; m < n; ++m) {
        double ef = 0;
        double ex = 0;
        for (std::size_t k = 0; k < m; ++k) {
            ef += column[m - k] * f[k];
            ex += column[m - k] * x[k];
        }
        const double d = 1 - ef * ef;
        // d nears zero as the larger matrix becomes singular; the negated test also stops on NaN.
        if (!(d > 1e-12)) return std::nullopt;
        // f′[k] = (a[k] − εf·b[k]) / d, a = f followed by 0, b = 0 followed by f reversed.
        next.assign(m + 1, 0.0);
        for (std::size_t k = 0; k <= m; ++k) {
            const double a = k < m ? f[k] : 0.0;
            const double b = k >= 1 ? f[m - k] : 0.0;
            next[k] = (a - ef * b) / d;
        }
        f.swap(next);
        const double gain = rhs[m] - ex;
        x.push_back(0.0);
        // Needs the f just swapped in: its reverse changes only the newest equation, by exactly
        // gain, so the equations solved before still hold.
        for (std::size_t k = 0; k <= m; ++k) x[k] += gain * f[m - k];
    }
    return x;
}

}  // namespace voxwell::core::EchoCanceller
