// The preview window's placement and its registration with the shell.
#pragma once

#include "framework/platform/graphics/geometry.h"

#include <optional>

class ProcedureTable;

/// Around the page: the window's row of buttons above it, the scroll bars and the margins.
inline constexpr int preview_frame_width = 64;
inline constexpr int preview_frame_height = 90;

/// Where the preview opens on the desk: as wide and as high as its page needs and the desk allows, centred across it
/// when the page is narrower; without a page, the whole desk.
Rect preview_window_rect(const Rect& desk, const std::optional<Rect>& page);
/// Opens the preview window of the member, or a copy of it when the member's window is open already. The member that
/// opened it, or -1.
int prn_place_preview_window(int member, const std::optional<Rect>& page);

void add_preview_procedures(ProcedureTable& procedures);
/// "Apri una Stampa...": defined with the engine's half.
void register_preview_commands();
