// Opening a file of the typed-record families (results, grid, ...) for reading by the form its
// kind record says, whatever the case that wrote it said.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/atOS.h"

namespace cf {

// Opens a file to read: only a regular file, or a link to one (a FIFO would wait for a writer
// and a device never end); binary as a byte stream, else as text. False when it is not one or
// cannot be opened.
bool openInputFile(os::Unit& u, const std::string& name, bool binary);

// Opens the file positioned at its kind record "$B$<tag>$..." (a byte stream) or "$T$<tag>$..."
// (text): 1 binary, 2 text, 0 when it is not a regular file, cannot be opened or does not begin
// with a kind record of the tag.
int openTypedInput(os::Unit& u, const std::string& name, std::string_view tag);

// The bytes of the open input's file after its position, so that a reader checks counts
// against them before it sizes anything by them; -1 when they cannot be told.
std::int64_t bytesLeft(os::Unit& u);

}  // namespace cf
