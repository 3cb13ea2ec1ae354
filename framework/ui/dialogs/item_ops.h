// The operations that dialog items and dialog procedures understand, and what an item answers.
#pragma once

#include "framework/runtime/arg.h"
#include "framework/runtime/flags.h"

#include <limits>

/// Each comment gives the two arguments, a and b. An item ignores what its kind has no use for.
enum class ItemOp : std::uint32_t {
    WUpdate = 0,
    WClick = 1,        ///< (Modifiers, ShellEvent*)
    WKey = 2,          ///< (-, key value); the dialog procedure hears the keys that no item took
    WAutoKey = 3,      ///< as WKey
    WActivate = 4,     ///< (-, 1 or 0)
    WCloseRequest = 5, ///< to the dialog procedure, from the close box: an answer other than 0 refuses
    WIdle = 6,         ///< (-, ShellEvent*)
    WResize = 12,      ///< an item gets (-, its old Rect)
    WMoved = 14,
    WTimer = 15,   ///< to the dialog procedure: (task value, IdleTask*)
    WWheel = 17,   ///< (-, lines)
    WLayout = 33,  ///< the dialog procedure hears it first, and fills the data record
    WDispose = 34, ///< the last that a dialog procedure hears
    WCreate = 35,
    WClose = 36,
    WHilite = 38, ///< (-, mask of the buttons or entries to enable); 0 dims a text or a scroll bar
    WSelect = 39, ///< (-, value or row); (1, -1) asks whether the item takes the focus
    WSet = 40,    ///< (-, value, mask or text); the dialog procedure hears it once the items exist
    WGet = 41,    ///< (std::int32_t* answer, ItemSelection* or null)
    WHide = 42,
    WShow = 43,
    WPreset = 44,
    WAccept = 45,    ///< (field, 1): takes the caret
    WEndaccept = 46, ///< (1, 0): gives it up
    WSelectedit = 47,
    WEnable = 48, ///< (-, 1 or 0)
    ExtraSet = 49,
    WGetText = 54,    ///< (-, std::string*): the entry that a pop-up shows
    WRedraw = 57,     ///< (1 now or 0 at the next update, -)
    WWinCommand = 59, ///< (number of the control within the item, from 0; ControlEvent*)
    WRowHit = 60,     ///< to the dialog procedure: (row, -), or from a scroll bar (new position, old position)
    WMoveTo = 62,     ///< (-, Rect); an edge that is keep_coordinate stays
    WClearModified = 63,
    WSetMinimum = 64,         ///< (-, value); of a button, the first picture
    WSetMaximum = 65,         ///< (-, value); of a button, the last picture
    WSetValue = 66,           ///< (-, value); of a button, the picture shown
    WSetContentSize = 67,     ///< scrolling area: (-, Size)
    WSetVerticalSteps = 68,   ///< scrolling area: (line, page)
    WSetHorizontalSteps = 69, ///< scrolling area: (line, page)
    WMayClose = 70,           ///< to the dialog procedure of a member: an answer other than 0 keeps the window open
    WScrollBegin = 71,        ///< to the dialog procedure
    WScrollEnd = 72,          ///< to the dialog procedure
    WScrollTo = 73,           ///< scrolling area: (the GridAxes that are relative, Point)

    // To the dialog procedure.
    WFocusGained = 80,
    WFocusLost = 81,        ///< (1 when another item takes it, -)
    WFieldEntered = 82,     ///< (field, -)
    WFieldEmptied = 84,     ///< (field, -)
    WFieldFilled = 85,      ///< (field, -)
    WFieldEdited = 86,      ///< (field, -)
    WSelectionChanged = 87, ///< (field, length)

    WTextGetSelLen = 88, ///< (std::int32_t* length, FourCharCode* type of what is selected)
    WUndo = 100,
    WCut = 101,
    WCopy = 102,
    WPaste = 103,
    WClear = 104,
    WDuplicate = 105,
    WForgetList = 200,
    /// To the dialog procedure. Buttons give (value mask, button), a pop-up (0, entry), a list (1 for a double click,
    /// row), an edit item (field from 0, 1 when modified).
    WTextChanged = 201,
    WEditKey = 204, ///< (-, key value with an EditKey)

    // From here on a number means something else to each kind, and reaches a disabled item too.
    WFirstKindMessage = 1024,

    WButtonsEnable = 1024,    ///< (-, mask)
    WButtonsDisable = 1025,   ///< (-, mask)
    WButtonSetCaption = 1026, ///< (button, text or null for its own)

    WEditGetLength = 1024,   ///< (field, std::int32_t*)
    WEditTypeText = 1025,    ///< (field, text)
    WEditSetReadOnly = 1026, ///< (field, 0 no, 1 yes, 2 yes and hatched)

    WListGetControl = 1025,      ///< (-, ListControl**)
    WListSetRowBuffer = 1026,    ///< (ErrorCode* or null, ListRowBuffer)
    WListSetContentWidth = 1027, ///< (answer or null, width)
    WListHitTest = 1028,         ///< (-, Point)
    WListScrollToRow = 1029,     ///< (-, row)
    WListGetSelection = 1030,    ///< (-, std::int32_t*)

    WMFORM_MSG_GET_FMDESC = 1024,
    WMFORM_MSG_GET_DATAIMAGE = 1025,
    WMFORM_MSG_VMOVE = 1026,
    WMFORM_MSG_SCROLL_OPEN = 1027,
    WMFORM_MSG_SCROLL_CLOSE = 1028,
    WMFORM_MSG_SET_FIELD = 1029,
    WMFORM_MSG_UPDATE_FIELD = 1030,
    WMFORM_MSG_FIELD_OPT = 1031,
    WMFORM_MSG_GET_FIELD = 1032,
    WMFORM_MSG_GOTO_FIELD = 1033,
    WMFORM_MSG_LOCK = 1034,
    WMFORM_MSG_STRINGTOFIELD = 1035,
    WMFORM_MSG_AUTO_B2V = 1036,
    WMFORM_MSG_GOTO_FIELD_NOFORCE = 1037,

    /// A flag, as in `WSet | WSync`: keeps the screen and the data record in step. The value is taken from the record
    /// in place of b, or what was set is also redrawn, as the kind defines. To a static text it means: append.
    WSync = 0x8000,
};
FLAG_ENUM(ItemOp);
using enum ItemOp;

inline constexpr int keep_coordinate = std::numeric_limits<int>::min();

/// The value of `WMFORM_MSG_FIELD_OPT`: slot flags in its lower half, and this bit when they are set, not cleared.
inline constexpr std::uint32_t field_options_set = 0x8000'0000u;
inline constexpr std::uint32_t field_options_flags = 0xFFFF;

/// An operation as an item gets it.
struct Operation {
    constexpr Operation(ItemOp word, Arg first = {}, Arg second = {})
        : code(word & ItemOp{0xFFF}), sync(has(word, WSync)), a(first), b(second) {}

    bool is_key() const { return code == WKey || code == WAutoKey || code == WEditKey; }
    bool is_painting() const { return code == WUpdate || code == WRedraw; }
    bool is_focus_query() const { return code == WSelect && b == -1; }

    ItemOp code;
    bool sync;
    Arg a;
    Arg b;
};

struct ItemResult {
    /// The kind's own: a row, a button, an error.
    std::int32_t answer = 0;
    /// A pass over all items stops here.
    bool handled = false;
    /// The focus goes on to the next tab stop.
    bool move_on = false;
    /// The item becomes the current one; to a focus query, it can.
    bool takes_focus = false;

    friend constexpr bool operator==(const ItemResult&, const ItemResult&) = default;
};

/// Filled by the item that answers WGet: a form that refuses its input.
struct ItemSelection {
    std::int32_t value = 0;
    FourCharCode item = FourCharCode::None;
    std::int32_t row = 0;
    /// Of a form that refused: the field where the refusal is corrected, as WAccept counts them; 0 for its first.
    std::int32_t field = 0;
};

/// An item by its code, or by its number from 1. Of two items with one code, the first is meant.
class ItemRef {
public:
    constexpr ItemRef(int number) : value_(static_cast<std::uint32_t>(number)) {}
    constexpr ItemRef(FourCharCode code) : value_(code_value(code)) {}

    constexpr bool is_none() const { return value_ == 0; }
    constexpr bool is_number() const { return value_ < lowest_code; }
    constexpr int number() const { return static_cast<int>(value_); }
    constexpr FourCharCode code() const { return FourCharCode{value_}; }

private:
    static constexpr std::uint32_t lowest_code = 0x1000000;
    std::uint32_t value_;
};

inline constexpr ItemRef all_items = 0;
inline constexpr ItemRef no_item = 0;
