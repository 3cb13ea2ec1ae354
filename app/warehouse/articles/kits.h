// The forms of kits and associated articles: the kit's head and its component rows, and the article that stands for
// a primary one.
#pragma once

#include "framework/ui/forms/form_view.h"

ErrorCode kit_head_field_proc(FieldCall& call);
ErrorCode kit_rows_field_proc(FieldCall& call);
ErrorCode associated_field_proc(FieldCall& call);
