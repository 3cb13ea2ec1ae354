/*
 * Reads a foreign text file in two passes. open goes through the whole file once to settle its
 * encoding and line end, then seeks back to the first byte of text. After that next pulls single
 * bytes through State::peek and State::take, decodes them if the file is UTF-8, and builds one
 * Windows-1252 line per call. Copies of a LineSource share one State, so reading from one moves
 * the other too. Without a successful open, next answers ER_PARAM.
 */
#include "app/exchange/line_source.h"

#include "framework/runtime/system_error.h"
#include "framework/runtime/windows_1252.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t chunk_size = 64 * 1024;
constexpr std::uint8_t byte_order_mark[] = {0xEF, 0xBB, 0xBF};

/// Decodes UTF-8 a byte at a time, refusing what the standard refuses: overlong forms, surrogates and code points
/// past U+10FFFF.
class Utf8Decoder {
public:
    enum class Step {
        More,    ///< the character goes on
        Done,    ///< `code_point()` is complete
        Bad,     ///< the byte cannot stand here
        BadAgain ///< the character before was cut short; this byte begins anew
    };

    // Takes one byte and keeps the unfinished character between calls. The euro sign E2 82 AC
    // gives More with 2, More with 0x82, then Done with 0x20AC. The bounds `low_` and `high_` are
    // narrowed by the lead byte for the second byte alone, so they are widened again here.
    Step feed(std::uint8_t byte) {
        if (remaining_ == 0)
            return begin(byte);
        if (byte < low_ || byte > high_) {
            // Cleared so that the caller can feed the same byte once more, this time as the start
            // of a character.
            remaining_ = 0;
            return Step::BadAgain;
        }
        code_point_ = code_point_ << 6 | (byte & 0x3F);
        low_ = 0x80;
        high_ = 0xBF;
        return --remaining_ == 0 ? Step::Done : Step::More;
    }

    bool pending() const { return remaining_ > 0; }
    void reset() { remaining_ = 0; }
    char32_t code_point() const { return code_point_; }

private:
    Step begin(std::uint8_t lead) {
        low_ = 0x80;
        high_ = 0xBF;
        if (lead < 0x80) {
            code_point_ = lead;
            return Step::Done;
        }
        // A lead of C0 or C1 could only begin an overlong form, and one above F4 a code point past
        // the limit. Bytes 80 to BF only continue a character.
        if (lead >= 0xC2 && lead <= 0xDF)
            remaining_ = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            remaining_ = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            remaining_ = 3;
        else
            return Step::Bad;
        code_point_ = lead & (0x3F >> remaining_);
        // The second byte shows what the lead cannot: after E0 a byte below A0 is overlong, after
        // ED one above 9F is a surrogate, after F0 one below 90 is overlong, and after F4 one
        // above 8F passes U+10FFFF.
        if (lead == 0xE0)
            low_ = 0xA0;
        else if (lead == 0xED)
            high_ = 0x9F;
        else if (lead == 0xF0)
            low_ = 0x90;
        else if (lead == 0xF4)
            high_ = 0x8F;
        return Step::More;
    }

    int remaining_ = 0;
    std::uint8_t low_ = 0x80;
    std::uint8_t high_ = 0xBF;
    char32_t code_point_ = 0;
};

} // namespace

struct LineSource::State {
    FileHandle file;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(chunk_size);
    std::size_t used = 0;   ///< of the bytes in `buffer`
    std::size_t filled = 0; ///< bytes in `buffer`
    int consumed = 0;       ///< bytes of the file taken
    int size = 0;
    int lines = 0;
    Encoding encoding = Encoding::Windows1252;
    bool lf_ends = false;

    /// The next byte, ER_END_OF_FILE, or the read's failure.
    ErrorCode peek() {
        // Refills only when the buffer is used up, so peeking again without take() gives the same
        // byte. The byte travels as the value of the ErrorCode, 0 to 255.
        if (used == filled) {
            const int read = FARead(file, buffer);
            used = 0;
            filled = static_cast<std::size_t>(std::max(read, 0));
            if (filled == 0) {
                const ErrorCode reason = FAGetLastError(file);
                return reason.failed() ? reason : ER_END_OF_FILE;
            }
        }
        return buffer[used];
    }

    void take() {
        ++used;
        ++consumed;
    }
};

namespace {

struct FileLook {
    bool byte_order_mark = false;
    bool valid_utf8 = true;
    bool any_above_ascii = false;
    bool any_cr = false;
};

/// Reads the whole file once, a chunk at a time.
ErrorCode look_at(FileHandle& file, std::vector<std::uint8_t>& buffer, FileLook& look) {
    // Lives outside the loop because a character may be split between two chunks.
    Utf8Decoder decoder;
    bool first = true;
    while (true) {
        const int read = FARead(file, buffer);
        if (read <= 0) {
            const ErrorCode reason = FAGetLastError(file);
            if (reason.failed() && reason != ER_END_OF_FILE)
                return reason;
            break;
        }
        std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(read));
        if (first && bytes.size() >= 3 && std::ranges::equal(bytes.first(3), byte_order_mark))
            look.byte_order_mark = true;
        first = false;
        look.any_cr = look.any_cr || std::ranges::find(bytes, '\r') != bytes.end();
        // Once the UTF-8 check has failed the rest is still read, since a later CR decides how
        // lines end.
        if (!look.valid_utf8)
            continue;
        for (const std::uint8_t byte : bytes) {
            look.any_above_ascii = look.any_above_ascii || byte >= 0x80;
            const Utf8Decoder::Step step = decoder.feed(byte);
            if (step == Utf8Decoder::Step::Bad || step == Utf8Decoder::Step::BadAgain) {
                look.valid_utf8 = false;
                break;
            }
        }
    }
    look.valid_utf8 = look.valid_utf8 && !decoder.pending();
    return ok;
}

} // namespace

ErrorCode LineSource::open(const FileSpec& spec) {
    auto state = std::make_shared<State>();
    state->file = FAOpenFile(spec, FileMode::Read);
    if (!state->file)
        return FAGetLastError(state->file);
    state->size = TRY_VALUE(FAGetFileSize(state->file));

    FileLook look;
    TRY(look_at(state->file, state->buffer, look));
    // A byte-order mark wins even over malformed bytes, which then become '?' in the lines. Plain
    // ASCII counts as Windows-1252, where its bytes mean the same.
    state->encoding =
        look.byte_order_mark || (look.valid_utf8 && look.any_above_ascii) ? Encoding::Utf8 : Encoding::Windows1252;
    state->lf_ends = !look.any_cr;
    state->consumed = look.byte_order_mark ? static_cast<int>(std::size(byte_order_mark)) : 0;
    TRY(FASeek(state->file, SeekFrom::Start, state->consumed));
    // Set last, so a failed open leaves the file opened before in place.
    state_ = std::move(state);
    return ok;
}

ErrorCode LineSource::next(SourceLine& line) {
    if (!state_)
        return ER_PARAM;
    State& source = *state_;
    line.text.clear();
    line.too_long = false;
    line.bad_character.reset();

    // With CR as the line end an LF belongs to no line, not even as the start of the next one.
    while (true) {
        const ErrorCode next = source.peek();
        TRY(next);
        if (source.lf_ends || next != '\n')
            break;
        // Skips the LF that follows the CR of the line before. After a final CR LF the next peek
        // therefore meets the end of the file, and no empty extra line is reported.
        source.take();
    }
    line.offset = source.consumed;
    line.number = ++source.lines;

    const auto put = [&](char character, bool bad) {
        // The caller goes on taking bytes up to the line end, so the next call starts at a new
        // line. Bad characters past the limit are not recorded.
        if (line.text.size() == longest_line) {
            line.too_long = true;
            return;
        }
        if (bad && !line.bad_character)
            line.bad_character = line.text.size();
        line.text += bad ? '?' : character;
    };
    const char32_t line_end = source.lf_ends ? U'\n' : U'\r';
    const bool utf8 = source.encoding == Encoding::Utf8;
    Utf8Decoder decoder;
    while (true) {
        const ErrorCode next = source.peek();
        if (next == ER_END_OF_FILE)
            break;
        TRY(next);
        source.take();
        const auto byte = static_cast<std::uint8_t>(next.value());
        char32_t code_point = byte;
        if (utf8) {
            Utf8Decoder::Step step = decoder.feed(byte);
            if (step == Utf8Decoder::Step::BadAgain) {
                // The cut-off character becomes one '?' and the byte that broke it is read afresh:
                // C3 41 gives "?A".
                put('?', true);
                step = decoder.feed(byte);
            }
            if (step == Utf8Decoder::Step::More)
                continue;
            if (step != Utf8Decoder::Step::Done) {
                put('?', true);
                continue;
            }
            code_point = decoder.code_point();
        }
        if (code_point == line_end)
            return ok;
        if (code_point == U'\n')
            continue;
        const std::optional<char> character =
            utf8 ? windows_1252::from_unicode(code_point) : std::optional<char>(static_cast<char>(byte));
        put(character.value_or('?'), !character || code_point == 0);
    }
    if (decoder.pending())
        put('?', true);
    return ok;
}

int LineSource::position() const { return state_ ? state_->consumed : 0; }

int LineSource::size() const { return state_ ? state_->size : 0; }

LineSource::Encoding LineSource::encoding() const { return state_ ? state_->encoding : Encoding::Windows1252; }

bool LineSource::ends_lines_at_lf() const { return state_ && state_->lf_ends; }
