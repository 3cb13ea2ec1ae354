// The forms of kits and associated articles: the kit's head and its component rows, and the article that stands for
// a primary one.
#pragma once

#include "framework/ui/forms/form_view.h"

/// The head of a kit: its codes, its total, and the repricing of its rows to a wanted total or by a variation.
ErrorCode kit_head_field_proc(FieldCall& call);
/// The rows of a kit: a component's code fills its row; a kit is refused as a component.
ErrorCode kit_rows_field_proc(FieldCall& call);
/// An associated article: its primary, a standard article, gives its description and category; a primary whose
/// chain of associated articles comes back to this one is refused.
ErrorCode associated_field_proc(FieldCall& call);
