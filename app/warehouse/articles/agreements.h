// The framework agreements' record window: the head with its internal number, the agreed rows in pages of 100 that
// take an article's code, description and prices from any of its codes, and the import of the rows from a file.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "records/core/syst.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/agreements.h"

/// Follows an associated article to the article it stands for, and that one's primary in turn, until it reaches one
/// of another kind; `code` becomes its code. msg::linked_article_unreadable when a primary cannot be read, or when the
/// chain comes back to an article it has passed.
ErrorCode follow_primary_articles(Text<16>& code, DBMGRecord& article);

/// A row of the rows page as an article fills it: its codes and description, a quantity of 1, the purchase price as
/// the company's mode proposes it from the active supplier, and the sale price with the promotional discount.
void fill_agreement_row(AgreementRowsRow& row, const DBMGRecord& article, ProposedPurchasePrice mode,
                        int quantity_decimals);

ErrorCode dbac_head_field_proc(FieldCall& call);
ErrorCode dbac_rows_field_proc(FieldCall& call);
