// The field in which all text is typed, in dialogs and in forms. Its owner gives it the keys and the clicks.
//
// It draws every change at once on its owner's port, with the origin and the clip that the port has then: rectangles
// and points are logical. The frame lies one pixel outside the rectangle. A field tall enough for two lines wraps its
// text; any other scrolls sideways.
#pragma once

#include "framework/platform/input.h"
#include "framework/ui/graphics/fonts.h"

/// The low bits of a form slot's flags are these.
enum class EditAttributes : std::uint16_t {
    None = 0,
    Protected = 0x0001, ///< how it looks while it is not open
    Hatched = 0x0002,   ///< with Protected
    UpperCase = 0x0004,
    GreyFrame = 0x0010,
    Mark = 0x0100, ///< any character sets a tick; Space and Backspace clear it
    Password = 0x0400,
    Dimmed = 0x0800, ///< with Protected
    NoFrame = 0x1000,
    OwnerFrame = 0x2000, ///< an open field leaves its frame, which shows the focus, to EFDrawFrame
};
FLAG_ENUM(EditAttributes);

inline constexpr char mark_character = '\xA4';

/// A colour that is not given is the system's.
struct EditLook {
    FontSpec font;
    std::optional<Color> text_color;
    std::optional<Color> back_color;
};

struct EditSyntax {
    std::uint8_t character_check = 0; ///< a number of CKFieldByChar
    std::uint8_t filter_kind = 0;     ///< for the character filter
};

/// Negative values are answers of the character filter.
enum class KeyResult : std::int16_t { Handled = 0, NotForField = 1, NothingToDelete = 2, Refused = 4, Full = 8 };

/// Read it freely; but for `accepts`, change it through the EF calls.
struct EditField {
    WindowId owner = WindowId::None;
    Rect field_rect;
    /// Of the open field; it may be larger.
    Rect control_rect;
    int max_length = 0;
    EditAttributes attributes = EditAttributes::None;
    EditSyntax syntax;
    EditLook look;
    /// The owner's own check of what is typed or pasted.
    std::function<bool(char)> accepts;

    std::string text;
    /// The selection lies between the two.
    int anchor = 0;
    int caret = 0;
    /// Pixels of text to the left of the view, and lines above it.
    Point scroll;
    std::optional<PortFont> font;

    bool open = false;
    bool modified = false;
    bool inactive = false;
    bool hidden = false;
    bool focused = false;
    bool read_only = false;
};

/// Sees every printable character first; an answer other than 0 takes it, and is the KeyResult.
using EditCharFilter = std::function<int(int kind, char character)>;
void EFSetCharFilter(EditCharFilter filter);

void EFInit(EditField& field, const Rect& rect, std::optional<Rect> control_rect, int max_length,
            EditAttributes attributes, EditSyntax syntax = {}, const EditLook& look = {});
inline void EFSetOwner(EditField& field, WindowId owner) { field.owner = owner; }

enum class EditOpenFlags { Active = 0, Inactive = 1, Hidden = 2 };
FLAG_ENUM(EditOpenFlags);

/// Empty, unmodified and not read-only. An active field takes the focus if its window is the active one.
void EFOpen(EditField& field, EditOpenFlags flags = EditOpenFlags::Active);
/// Erases and invalidates the area that it returns.
Rect EFClose(EditField& field);

enum class SetTextFlags { SelectAll = 0, CaretAtEnd = 1, KeepModified = 2 };
FLAG_ENUM(SetTextFlags);

/// Without its padding.
void EFSetText(EditField& field, std::string_view text, SetTextFlags flags = SetTextFlags::SelectAll);
/// Without trailing blanks.
std::string EFGetText(const EditField& field);
/// Cut or padded. Returns the length used.
int EFGetText(const EditField& field, std::span<char> buffer);

/// With Shift, Backspace deletes everything and the left and right arrows extend the selection. What is refused beeps.
KeyResult EFTypeChar(EditField& field, char character, bool shift = false);
/// Home, End and Delete.
KeyResult EFTypeKey(EditField& field, EditKey key, bool shift = false);
/// Follows the mouse until the button is up. A double click selects a word.
void EFClick(EditField& field, Point where, bool extend);

/// The values of the window events.
enum class EditCommand { Cut = 101, Copy = 102, Paste = 103, Clear = 104 };

/// A paste types the characters, and stops with the result of the first that is not handled.
KeyResult EFClipboard(EditField& field, EditCommand command, bool whole_text = false);

struct EditSelection {
    int start = 0;
    int end = 0;
    int length = 0;
    int text_length = 0;

    friend bool operator==(const EditSelection&, const EditSelection&) = default;
};

/// Positions are kept inside the text; a negative end is the text's.
void EFSelect(EditField& field, int start, int end);
EditSelection EFGetSelection(const EditField& field);

enum class EditLength { Text = 0, Filled = 1, Selection = 2 };
/// A mark fills its whole field.
int EFLength(const EditField& field, EditLength what = EditLength::Text);

enum class ModifiedChange { None, Clear, Set };
/// Returns what it was.
bool EFModified(EditField& field, ModifiedChange change = ModifiedChange::None);

/// An inactive field shows neither caret nor selection.
void EFSetInactive(EditField& field, bool inactive);
void EFSetHidden(EditField& field, bool hidden);
/// The text can be selected and copied, but changed only by EFSetText.
void EFSetReadOnly(EditField& field, bool read_only);
/// For when the window is activated or deactivated. An inactive or hidden field ignores it.
void EFFocus(EditField& field, bool focused);

/// A new field rectangle is also the control's.
void EFRects(EditField& field, std::optional<Rect> field_rect, std::optional<Rect> control_rect = {});
inline bool EFContains(const EditField& field, Point where) { return field.field_rect.contains(where); }

void EFRedraw(EditField& field);
void EFDrawFrame(const EditField& field, bool focused);
/// Shows a text where the field is, while it is not open.
void EFDrawText(const EditField& field, std::string_view text, bool frame);
/// Draws, on the current port, a field that has no EditField.
void EFDrawStatic(const Rect& rect, EditAttributes attributes, std::string_view text, bool frame = true,
                  const EditLook& look = {});

/// While it lives, the current port has the look's font and colours; it takes them back.
class [[nodiscard]] EditLookScope : PortStateScope {
public:
    explicit EditLookScope(const EditLook& look);
};
