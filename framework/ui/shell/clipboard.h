// The clipboard.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/four_char_code.h"

#include <string>

inline constexpr FourCharCode text_scrap = "TEXT"_cc;
inline constexpr FourCharCode picture_scrap = "PICT"_cc;

enum class ScrapFlags { Add = 0, Replace = 1 };

/// A text, a picture block, or bytes of a type of our own. False for no data, which changes nothing.
bool SHPutScrap(FourCharCode type, ByteView data, ScrapFlags flags = ScrapFlags::Replace);
/// Gives the size of the text or picture block; 0, with `data` as it was, when there is none and for other types.
/// A character that Windows-1252 lacks comes as '?', and a line ends with CR LF.
int SHGetScrap(FourCharCode type, ByteVector* data = nullptr);

inline bool put_clipboard_text(std::string_view text) { return SHPutScrap(text_scrap, bytes_of(text)); }
std::string clipboard_text();
