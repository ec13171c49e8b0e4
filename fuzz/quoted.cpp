// Plain-text bodies cut into what the sender wrote and the quoted tail.
#include <cstddef>
#include <cstdint>

#include "core/text/quoted.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zem::text::QuotedSplit split = zem::text::SplitQuoted(zem::fuzz::AsText(data, size));
  FUZZ_CHECK(split.Visible.size() + split.Quoted.size() <= size);
  return 0;
}
