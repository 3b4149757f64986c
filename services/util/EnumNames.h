#pragma once

namespace pelvora {

// The name table of a services enumeration: each enumeration's header specialises it with
// `static constexpr std::array<std::string_view, N> kNames`, indexed by value (values run 0..N-1).
// The names are texts of the system: adapter class names, online-parameter names and the
// configuration's sdkType.
template <class E>
struct EnumNames;

}  // namespace pelvora
