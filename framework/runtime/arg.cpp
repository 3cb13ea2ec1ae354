#include "framework/runtime/arg.h"

#include "framework/runtime/error_report.h"

#include <string>

ByteView Arg::bytes() const {
    if (is_null())
        return {};
    if (is_integer() || (kind_ == Kind::Object && integer_ == 0)) {
        report_wrong_kind("bytes");
        return {};
    }
    return {static_cast<const std::uint8_t*>(address_), static_cast<std::size_t>(integer_)};
}

ByteSpan Arg::writable_bytes() const {
    if (!writable_ && !is_null()) {
        report_wrong_kind("room for a result");
        return {};
    }
    const ByteView view = bytes();
    return {const_cast<std::uint8_t*>(view.data()), view.size()};
}

std::int64_t Arg::checked_integer() const {
    if (is_integer())
        return integer_;
    report_wrong_kind("an integer");
    return 0;
}

void Arg::report_wrong_kind(std::string_view wanted) {
    report_error(ER_REALITY_CHECK, FourCharCode::None, "Reality Check: argument used as " + std::string(wanted));
}

void Arg::fail_wrong_object() { report_fatal("Reality Check: argument used as an object of another type"); }
