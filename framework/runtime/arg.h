// The argument of a selector call: an integer, a text or an object, which remembers what it is.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/stored.h"
#include "framework/runtime/text.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

/// What goes in is passed as it is: `3`, `"FM01"_cc`, `"text"`, `record.amount`. What is to be filled is passed by
/// address: `&row`. An Arg owns nothing, so it lives no longer than the call.
///
/// Asking for the wrong kind is reported as a failed consistency check; nothing is read through it.
class Arg {
public:
    /// Nothing: the integer 0, the empty text and the null pointer at once.
    constexpr Arg() = default;
    constexpr Arg(std::nullptr_t) {}

    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    constexpr Arg(T value) : integer_(static_cast<std::int64_t>(value)) {}
    template <class T>
    constexpr Arg(Stored<T> value) : Arg(value.get()) {}
    constexpr Arg(ErrorCode code) : Arg(code.value()) {}

    Arg(std::string_view text) : Arg(Kind::Text, text.data(), text.size(), false) {}
    Arg(const char* text) : Arg(text ? Arg(std::string_view(text)) : Arg()) {}
    Arg(const std::string& text) : Arg(std::string_view(text)) {}
    template <std::size_t N>
    Arg(const Text<N>& text) : Arg(text.view()) {}

    Arg(ByteView bytes) : Arg(Kind::Bytes, bytes.data(), bytes.size(), false) {}
    Arg(ByteSpan bytes) : Arg(Kind::Bytes, bytes.data(), bytes.size(), true) {}
    Arg(const ByteVector& bytes) : Arg(ByteView(bytes)) {}

    template <class T>
    requires std::is_object_v<T> &&(!std::same_as<std::remove_const_t<T>, char>)Arg(T* object) {
        if (!object)
            return;
        *this = Arg(Kind::Object, object, std::is_trivially_copyable_v<T> ? sizeof(T) : 0, !std::is_const_v<T>);
        type_ = &type_tag<std::remove_const_t<T>>;
    }

    template <class T>
    requires std::is_class_v<T> Arg(const T& object) : Arg(&object) {}

    constexpr bool is_null() const { return kind_ == Kind::Integer && integer_ == 0; }
    constexpr bool is_integer() const { return kind_ == Kind::Integer; }
    constexpr bool is_text() const { return kind_ == Kind::Text; }
    /// Anything but null.
    constexpr explicit operator bool() const { return !is_null(); }

    /// The low 32 bits, so that masks and codes pass unchanged.
    std::int32_t integer() const { return as<std::int32_t>(); }
    std::uint32_t mask() const { return as<std::uint32_t>(); }
    FourCharCode code() const { return as<FourCharCode>(); }

    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T> T as()
    const { return static_cast<T>(checked_integer()); }

    /// A text, or the bytes of anything that has some.
    std::string_view text() const { return text_of(bytes()); }
    /// The bytes of a text, a span or a trivially copyable object.
    ByteView bytes() const;
    ByteSpan writable_bytes() const;

    /// The object when it is a T, else null. Ask for a `const T` unless you write to it.
    template <class T>
    T* get_if() const {
        const bool matches = type_ == &type_tag<std::remove_const_t<T>> && (writable_ || std::is_const_v<T>);
        return matches ? static_cast<T*>(const_cast<void*>(address_)) : nullptr;
    }

    /// The object, which must be a T: anything else is fatal.
    template <class T>
    T& get() const {
        T* object = get_if<T>();
        if (!object)
            fail_wrong_object();
        return *object;
    }

    /// Hands a result to a caller that passed the address of a T. Null asks for no result.
    template <class T>
    void put(const T& value) const {
        if (T* out = get_if<T>())
            *out = value;
        else if (!is_null())
            report_wrong_kind("a result of another type");
    }

    /// True only for that integer, enum or code.
    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    friend constexpr bool operator==(const Arg& arg, T value) {
        return arg.is_integer() && arg.integer_ == static_cast<std::int64_t>(value);
    }

private:
    enum class Kind : std::uint8_t { Integer, Text, Bytes, Object };

    /// Its address stands for the type.
    template <class T>
    static inline char type_tag;

    Arg(Kind kind, const void* address, std::size_t size, bool writable)
        : address_(address), integer_(static_cast<std::int64_t>(size)), kind_(kind), writable_(writable) {}

    std::int64_t checked_integer() const;
    static void report_wrong_kind(std::string_view wanted);
    [[noreturn]] static void fail_wrong_object();

    const void* address_ = nullptr;
    const char* type_ = nullptr;
    /// The value, or the number of bytes at the address.
    std::int64_t integer_ = 0;
    Kind kind_ = Kind::Integer;
    bool writable_ = false;
};
