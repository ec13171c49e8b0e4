// Message bodies as servers send them: any bytes claimed to be HTML.
#include <cstddef>
#include <cstdint>

#include "core/text/plain_text.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string plain = zem::text::PlainText(zem::fuzz::AsText(data, size));
  // Decoding only removes markup and shortens entities; nothing grows.
  FUZZ_CHECK(plain.size() <= size);
  return 0;
}
