// The libFuzzer entry of one target: FLOPPEX_FUZZ_TARGET names it in fuzz/targets.h.
#include "fuzz/targets.h"

#include <string_view>

namespace {

const auto kBody = [] {
    for (const auto& t : floppex::fuzz::kTargets)
        if (std::string_view(t.name) == FLOPPEX_FUZZ_TARGET) return t.body;
    return static_cast<int (*)(const std::uint8_t*, std::size_t)>(nullptr);
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kBody(data, size);
}
