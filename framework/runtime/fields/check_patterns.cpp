// The regular expressions of the checks, over the C library's GNU interface.
#include "framework/runtime/fields/checks.h"

#include <regex.h>

#include <clocale>
#include <map>
#include <mutex>

// Owns what the library allocates for one compiled pattern. It cannot be copied, because regfree
// would then run twice on the same memory; holders share it through CompiledPattern.
struct PatternBuffer {
    PatternBuffer() = default;
    PatternBuffer(const PatternBuffer&) = delete;
    PatternBuffer& operator=(const PatternBuffer&) = delete;
    ~PatternBuffer() { regfree(&buffer); }

    // Zeroed, so that re_compile_pattern finds no storage and allocates its own.
    re_pattern_buffer buffer{};
};

namespace {

/// The library follows the locale, which is UTF-8 once there are windows. Our texts have one byte for each character.
class SingleByteLocale {
public:
    // uselocale changes the calling thread only, and the destructor puts back the locale that was
    // in force.
    SingleByteLocale() {
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
        previous_ = uselocale(c_locale);
    }
    SingleByteLocale(const SingleByteLocale&) = delete;
    SingleByteLocale& operator=(const SingleByteLocale&) = delete;
    ~SingleByteLocale() { uselocale(previous_); }

private:
    locale_t previous_;
};

/// Empty for a pattern that does not compile.
CompiledPattern kept_pattern(std::string_view pattern) {
    constexpr std::size_t patterns_kept = 256;
    thread_local std::map<std::string, CompiledPattern, std::less<>> kept;

    if (const auto known = kept.find(pattern); known != kept.end())
        return known->second;
    // A full map is emptied at once. A pattern in use survives this, as its caller holds a shared
    // pointer of its own.
    if (kept.size() == patterns_kept)
        kept.clear();
    // The entry is made before compiling, so a pattern that fails stays as a null entry and is not
    // compiled again at each keystroke.
    CompiledPattern& compiled = kept[std::string(pattern)];
    return CKCompilePattern(compiled, pattern).succeeded() ? compiled : nullptr;
}

} // namespace

ErrorCode CKCompilePattern(CompiledPattern& compiled, std::string_view pattern) {
    static std::mutex syntax_mutex; // The syntax is one setting for the whole process.
    const std::lock_guard lock(syntax_mutex);
    const SingleByteLocale locale;

    compiled = std::make_shared<PatternBuffer>();
    // Without RE_BK_PLUS_QM a bare ? is an operator, as the built-in "-?[0-9]*" needs.
    const reg_syntax_t previous = re_set_syntax(RE_CHAR_CLASSES | RE_INTERVALS);
    const char* complaint = re_compile_pattern(std::string(pattern).c_str(), pattern.size(), &compiled->buffer);
    re_set_syntax(previous);
    if (!complaint)
        return ok;
    CKFreePattern(compiled);
    return ER_BAD_PATTERN;
}

void CKFreePattern(CompiledPattern& compiled) { compiled.reset(); }

ErrorCode CKTextMatches(std::string_view text, std::string_view pattern) {
    const CompiledPattern compiled = kept_pattern(pattern);
    if (!compiled)
        return ok;
    const SingleByteLocale locale;
    const auto length = static_cast<regoff_t>(text.size());
    // re_match gives the number of bytes matched from the start, or a negative number. For "12a"
    // and "[0-9]*" it gives 2, not 3, so the text is refused.
    return re_match(&compiled->buffer, text.empty() ? "" : text.data(), length, 0, nullptr) == length ? ok : ER_PARAM;
}

ErrorCode CKCharMatches(char character, std::string_view pattern) {
    const CompiledPattern compiled = kept_pattern(pattern);
    if (!compiled)
        return 0;
    const SingleByteLocale locale;
    // A pattern that can match nothing, such as "[0-9]*", accepts every character here.
    if (re_search(&compiled->buffer, &character, 1, 0, 1, nullptr) < 0)
        return ER_PARAM;
    return static_cast<std::uint8_t>(character);
}
