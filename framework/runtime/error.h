// The result of every operation that can fail, and the codes that all packages share.
#pragma once

#include <cassert>
#include <compare>
#include <concepts>
#include <cstdint>
#include <utility>

/// Negative is a failure. Zero or more is success, and often a count, an offset or a handle.
/// It has no truth value: ask failed() or succeeded().
class [[nodiscard]] ErrorCode {
public:
    constexpr ErrorCode() = default;
    constexpr ErrorCode(std::int32_t value) : value_(value) {}
    ErrorCode(std::same_as<bool> auto) = delete;
    ErrorCode(std::floating_point auto) = delete;

    constexpr std::int32_t value() const { return value_; }
    constexpr bool failed() const { return value_ < 0; }
    constexpr bool succeeded() const { return value_ >= 0; }

    friend constexpr auto operator<=>(ErrorCode, ErrorCode) = default;

private:
    std::int32_t value_ = 0;
};

inline constexpr ErrorCode ok;

/// A value, or the failure that took its place: what a call answers when its value is not a count, or when "none"
/// must stay apart from "failed". Reading the value of a failure, or the error of a success, is a fault.
template <class T>
class [[nodiscard]] ErrorOr {
public:
    constexpr ErrorOr(T value) : value_(std::move(value)) {}
    /// Only a failure: a success always brings its value.
    constexpr ErrorOr(ErrorCode error) : error_(error.failed() ? error : ErrorCode(-1)) { assert(error.failed()); }

    constexpr bool failed() const { return error_.failed(); }
    constexpr bool succeeded() const { return !failed(); }
    /// ok for a success.
    constexpr ErrorCode error() const { return error_; }

    constexpr T& value() & {
        assert(succeeded());
        return value_;
    }
    constexpr const T& value() const& {
        assert(succeeded());
        return value_;
    }
    constexpr T value() && {
        assert(succeeded());
        return std::move(value_);
    }

private:
    T value_{};
    ErrorCode error_ = ok;
};

namespace error_detail {

constexpr ErrorCode failure_of(ErrorCode code) { return code; }
template <class T>
constexpr ErrorCode failure_of(const ErrorOr<T>& result) {
    return result.error();
}

constexpr std::int32_t value_of(ErrorCode code) { return code.value(); }
template <class T>
constexpr T value_of(ErrorOr<T>&& result) {
    return std::move(result).value();
}

} // namespace error_detail

/// Passes a failure up to the caller; takes an ErrorCode or an ErrorOr.
#define TRY(...)                                                                                                       \
    do {                                                                                                               \
        if (const ErrorCode try_result = error_detail::failure_of(__VA_ARGS__); try_result.failed())                   \
            return try_result;                                                                                         \
    } while (false)

/// As TRY, and gives the value of a success: the count, offset or handle of an ErrorCode,
/// `const int length = TRY_VALUE(FARead(...));`, or the value of an ErrorOr, `const RecordId id =
/// TRY_VALUE(find(...));`.
#define TRY_VALUE(...)                                                                                                 \
    __extension__({                                                                                                    \
        auto try_value_result = (__VA_ARGS__);                                                                         \
        if (const ErrorCode try_value_failure = error_detail::failure_of(try_value_result);                            \
            try_value_failure.failed())                                                                                \
            return try_value_failure;                                                                                  \
        error_detail::value_of(std::move(try_value_result));                                                           \
    })

enum class ErrorPackage {
    System,
    General,
    Check,
    ComPoint,
    FileIndex,
    FileAccess,
    SmallDB,
    Network,
    XNet,
    Lock,
    Thread
};

/// Failure `number` (from 1) of a package.
constexpr ErrorCode package_error(ErrorPackage package, std::int32_t number) {
    return -(static_cast<std::int32_t>(package) << 23) - number;
}

inline constexpr ErrorCode ER_NOT_FOUND = package_error(ErrorPackage::General, 1);
inline constexpr ErrorCode ER_NO_MEMORY = package_error(ErrorPackage::General, 2);
inline constexpr ErrorCode ER_RANGE = package_error(ErrorPackage::General, 3);
inline constexpr ErrorCode ER_PARAM = package_error(ErrorPackage::General, 4);
inline constexpr ErrorCode ER_BAD_OBJECT = package_error(ErrorPackage::General, 6);
inline constexpr ErrorCode ER_CANCELLED = package_error(ErrorPackage::General, 7);
inline constexpr ErrorCode ER_NO_RESOURCE = package_error(ErrorPackage::General, 8);
inline constexpr ErrorCode ER_UNAVAILABLE = package_error(ErrorPackage::General, 9);
inline constexpr ErrorCode ER_EXISTS = package_error(ErrorPackage::General, 10);
inline constexpr ErrorCode ER_BUSY = package_error(ErrorPackage::General, 12);
inline constexpr ErrorCode ER_FULL = package_error(ErrorPackage::General, 13);
inline constexpr ErrorCode ER_WOULD_WAIT = package_error(ErrorPackage::General, 14);
inline constexpr ErrorCode ER_WRONG_MODE = package_error(ErrorPackage::General, 15);
inline constexpr ErrorCode ER_DUPLICATE = package_error(ErrorPackage::General, 16);
inline constexpr ErrorCode ER_TOO_SMALL = package_error(ErrorPackage::General, 18);
inline constexpr ErrorCode ER_BEFORE_START = package_error(ErrorPackage::General, 20);
inline constexpr ErrorCode ER_PAST_END = package_error(ErrorPackage::General, 21);
inline constexpr ErrorCode ER_WRONG_KIND = package_error(ErrorPackage::General, 22);
inline constexpr ErrorCode ER_TOO_LONG = package_error(ErrorPackage::General, 26);
inline constexpr ErrorCode ER_UNSUPPORTED = package_error(ErrorPackage::General, 27);
inline constexpr ErrorCode ER_NOT_INITIALISED = package_error(ErrorPackage::General, 30);
