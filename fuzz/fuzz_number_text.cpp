// Any bytes into the number texts: as a field's text for ParseNumber, and as the bits of an
// 80-bit and a 64-bit value for the writers and WholePart. Nothing may crash, hang, allocate
// without bound or raise anything but the two errors of reading, and those only from the field's
// text: a reading written and read back raises nothing, stays finite and keeps its sign.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "calc/number_text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckText(const std::string& text) {
  Require(!text.empty() && text.size() < 32);
  Require(text.find_first_not_of("0123456789.+-EInfNa") == std::string::npos);
}

void CheckWriters(calc::Extended value80, double value64) {
  CheckText(calc::FormatNumber80(value80));
  CheckText(calc::FormatNumber64(value64));
  const calc::Extended whole = calc::WholePart(value80);
  Require(!(calc::Abs(whole) > calc::Abs(value80)));
}

// An error of reading raised here is not caught: it ends the run as a crash.
void CheckReadBack(calc::Extended reading) {
  const calc::Extended again = calc::ParseNumber(calc::FormatNumber80(reading));
  Require(calc::IsFinite(again));
  if (reading == 0) {
    Require(again == 0);
  } else {
    Require(again != 0 && calc::SignBit(again) == calc::SignBit(reading));
  }
}

// The text read as a field's, or nothing when reading refuses it or overflows.
std::optional<calc::Extended> FieldReading(std::string_view text) {
  try {
    return calc::ParseNumber(text);
  } catch (const calc::ConversionError&) {
  } catch (const calc::FloatOverflowError&) {
  }
  return std::nullopt;
}

}  // namespace

// The arithmetic mode that the program sets at start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  calc::UseExtendedArithmetic();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<calc::Extended> reading = FieldReading(text)) {
    Require(calc::IsFinite(*reading));
    CheckReadBack(*reading);
  }

  calc::ExtendedBits bits80;
  double value64 = 0;
  std::memcpy(&bits80.significand, data, std::min<std::size_t>(size, 8));
  if (size > 8)
    std::memcpy(&bits80.sign_and_exponent, data + 8, std::min<std::size_t>(size - 8, 2));
  if (size > 10) std::memcpy(&value64, data + 10, std::min<std::size_t>(size - 10, 8));
  CheckWriters(bits80.Value(), value64);
  return 0;
}
