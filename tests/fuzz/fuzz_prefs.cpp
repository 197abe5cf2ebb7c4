// Fuzz target for the preferences file parser: any input must be accepted or refused without a
// crash, and whatever is accepted must survive a write and a second read unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Values = std::map<std::string, ms::PreferencesStore::Value, std::less<>>;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Values parsed;
  if (!ms::PreferencesStore::parse(text, parsed)) return 0;

  ms::PreferencesStore store;
  for (const auto& [key, value] : parsed) {
    if (const int* number = std::get_if<int>(&value)) {
      store.setInt(key, *number);
    } else {
      store.setFloat(key, std::get<float>(value));
    }
  }
  Values reparsed;
  if (!ms::PreferencesStore::parse(store.serialize(), reparsed) || reparsed != parsed) {
    std::abort();
  }
  return 0;
}
