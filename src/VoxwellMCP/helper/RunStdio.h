// The helper's serve loop: reads MCP lines from standard input, answers each through the bridge and
// writes the replies through one LineWriter. Call it once, from the thread that serves; it returns
// when the input has ended and the open line tasks have finished or were stopped.
#pragma once

#include "VoxwellMCP/helper/StdioBridge.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace voxwell::mcp {

struct ServeLoopOptions {
    /// The longest input line kept, in bytes; a longer one is answered with "Invalid Request".
    std::size_t maxLine = 4'194'304;
    /// How long open line tasks may go on after the end of input before they are stopped.
    std::chrono::steady_clock::duration drain = std::chrono::seconds(5);
};

/// Serves until `input` ends. An initialize is answered before the next line is read; every other
/// line runs in a task of its own, so replies go out in the order they are ready. `onClosed` runs
/// once when a write to `output` fails.
void runStdio(StdioBridge& bridge, int input, int output, std::function<void()> onClosed,
              ServeLoopOptions options = {});

}  // namespace voxwell::mcp
