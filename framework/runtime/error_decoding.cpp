/*
 * Takes a failure apart by undoing the arithmetic of package_error, and prints a bare code to
 * standard output.
 */
#include "framework/runtime/error_decoding.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int package_shift = 23;
constexpr std::int32_t package_bits = 0x7F800000;

/// In the order of ErrorPackage.
constexpr std::array<std::string_view, 11> package_names = {
    "Local OS",           "Orvex General",        "Check Package",    "ComPoint Package",
    "File Index Package", "File Access Package",  "Small DB Package", "Network Layer Package",
    "XNet Package",       "Lock Manager Package", "Thread Package"};

} // namespace

DecodedError ERDecodeCode(ErrorCode code) {
    if (code.succeeded())
        return {.local_number = code.value()};
    // A failure is -(package << 23) - number, so its complement is that sum less one: ER_RANGE,
    // -8388611, gives 8388610, which shifts down to package 1.
    const std::size_t package = (~code.value() & package_bits) >> package_shift;
    // Setting all the package bits leaves the small negative number, -3 for ER_RANGE.
    return {.local_number = code.value() | package_bits,
            .package_part = code.value() & package_bits,
            .package_name = package < package_names.size() ? package_names[package] : "??"};
}

void ERToolError(ErrorCode code, Severity severity) {
    std::printf("Tool Error: %d\n", code.value());
    std::fflush(stdout);
    if (severity == Severity::Fatal)
        std::exit(code.value());
}
