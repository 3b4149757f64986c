#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/Log.h"

namespace pelvora::fuzz {

// Parsers log what they refuse; a fuzzer feeding millions of inputs wants silence.
inline void Quiet() {
  static bool once = [] {
    Log::SetStderr(false);
    return true;
  }();
  (void)once;
}

// A property that failed: print it and abort, so the fuzzer keeps the input.
[[noreturn]] inline void Violated(std::string_view what) {
  std::fprintf(stderr, "property violated: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace pelvora::fuzz
