#pragma once

#include <string>

namespace pelvora {

class KeyValueStore;

// Appends every commit of the store to a text file: "B <n>" with the unit's entries before the
// unit goes to the disk, "E <n>" once it is durable. A process killed at any moment leaves at
// most one unit begun but not ended, so a checker knows exactly which values must have survived.
//
//   B <n> <erasesAll 0|1>
//   K <key hex> <i|f|s|-> <value: decimal int, float bits hex, text hex, or - for an erase>
//   E <n>
//
// Each unit's lines go out in one write, unbuffered, so a kill never leaves half of one.
class CommitTrace {
 public:
  // Starts tracing the store to `path` (appended); false, with a message on standard error,
  // when the file cannot be opened.
  static bool Start(KeyValueStore& store, const std::string& path);
};

}  // namespace pelvora
