// The published licence texts the acknowledgements carry, compiled in byte for byte from the data
// files beside this header. Constant data: any thread.
#pragma once

#include <string_view>

namespace voxwell::core::LicenceTexts {

/// The Apache License, Version 2.0, as Debian publishes it in /usr/share/common-licenses.
std::string_view apache20();
/// The MIT License as the SPDX licence list publishes it: a template whose copyright line still
/// names "<year> <copyright holders>".
std::string_view mitTemplate();

}  // namespace voxwell::core::LicenceTexts
