// The content of a summary before it becomes a stored record: what a guided draft call answers and
// what the draft stage assembles. A plain value: any thread.
#pragma once

namespace voxwell::core {

struct SummaryDraftValue {};

}  // namespace voxwell::core
