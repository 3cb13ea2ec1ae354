// What the preview window and the print engine's side of the preview share. The window's half knows dialogs and no
// print job, the engine's half the reverse, so that each sees only its own names.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <memory>
#include <optional>
#include <string>

class DialogObject;
class Spool;

/// What one preview window shows: a spool, being written by the running print or read from a saved file.
struct PreviewState {
    std::shared_ptr<Spool> spool;
    std::shared_ptr<DialogObject> dialog;
    WindowId window = WindowId::None;
    int member = 0;
    /// The preview of the running print, as opposed to a saved spool file.
    bool live = false;
    bool closed = false;
};

/// A printed value that names a record: the archive, its key and the value as stored in the band's record.
struct PreviewLink {
    FourCharCode archive = FourCharCode::None;
    std::int32_t key = 0;
    std::string value;
};

// The engine's half (preview_driver.cpp).

int preview_page_count(const Spool& spool);
int preview_current_page(const Spool& spool);
bool preview_is_open(const Spool& spool);
Size preview_page_size(const Spool& spool);
const std::string& preview_title(const Spool& spool);
ErrorCode preview_go_to(Spool& spool, bool relative, int page);
/// Draws the current page on the current port, its corner at the corner of `body`.
void preview_draw_page(Spool& spool, const Rect& body);
/// The linked field under a point of the page, in the page's coordinates.
std::optional<PreviewLink> preview_link_at(Spool& spool, Point where);
/// The window is closing: the spool and its temporary file go, and a live preview stops its running print.
void preview_end(PreviewState& shown);
/// "Annulla": stops the running print, when this is its preview.
void preview_cancel_print(const PreviewState& shown);
/// What a live preview's gauge counts to at first; none for a saved file.
std::optional<std::int32_t> preview_gauge_total(const PreviewState& shown);
/// "Stampa": the shown spool on the system printer, a failure told to the user.
void preview_print(const PreviewState& shown);

// The window's half (preview_window.cpp).

/// Opens a window for the preview, placed for its page or on the whole desk. False when none opened.
bool open_preview_window(const std::shared_ptr<PreviewState>& shown, const std::optional<Rect>& page);
bool preview_is_showing(const PreviewState& shown);
/// Page buttons, page label and page view.
void prn_preview_refresh(PreviewState& shown);
/// Page buttons and page label alone: the page shown stays as it is drawn.
void prn_preview_show_position(PreviewState& shown);
/// The page view takes the size of the spool's page.
void fit_preview_to_page(PreviewState& shown);
/// The gauge and "Annulla" go, "Stampa" comes.
void show_preview_ready(PreviewState& shown);
void set_preview_gauge(PreviewState& shown, std::int32_t value, std::int32_t maximum);
/// What a preview window shows; null for any other window.
PreviewState* find_preview(WindowId window);
