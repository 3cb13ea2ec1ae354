// What the article window's handler and the procedure of the standard form share: moving the record into the forms
// and back, the automatic codes of a new article and the figures that the standard form derives.
#pragma once

#include "app/warehouse/articles/article_state.h"
#include "framework/ui/forms/form_view.h"
#include "records/rules/article_codes.h"
#include "records/tables/tbct.h"

#include <optional>

inline constexpr FourCharCode articles_archive = "DBMG"_cc;

/// The record types, and the forms of each: a pair from 4499 + 2 x type.
inline constexpr int standard_type = static_cast<int>(ArticleType::Standard);
inline constexpr int kit_type = static_cast<int>(ArticleType::Kit);
inline constexpr int associated_type = static_cast<int>(ArticleType::Associated);
/// Anything outside 1 to 3 is a standard article.
int article_type_of(int stored);
constexpr int first_form_of(int type) { return 4499 + 2 * type; }

/// The record shown into the forms of its type, after the framework has copied what record and form share. A
/// duplicate starts with no progressives, no order quantities and a new code.
void load_dbmg_form(ArticleWindowState& state, ArchiveDesc& archive, FormView* page, FormView* rows, bool duplicate);
/// The forms into the record, after the framework has copied what they share: what no form shows comes back from
/// the record as loaded, so that collecting twice gives the same record.
void collect_dbmg_form(ArticleWindowState& state, ArchiveDesc& archive, FormView* page, FormView* rows);

/// The category that an article is filed under; none for a blank code or one that names no category. A code of
/// fewer than three characters names a group of categories, under which no article is filed: it is refused.
ErrorOr<std::optional<TBCTRecord>> filing_category(const Text<6>& code);

/// The supplier copy from the record and back, and a new article's.
SupplierCopy suppliers_of(const DBMGRecord& article);
void put_suppliers(const SupplierCopy& copy, DBMGRecord& article);
SupplierCopy blank_suppliers();

/// The numbers that a new article's codes are proposed from, as the company's counters stand now.
void prepare_numbering(ArticleWindowState& state);
/// The layout of the article code that the program's edition asks for; none when the company gives no article codes.
ArticleCodeLayout article_code_layout();
bool numbers_article_codes();
/// Whether the company keeps its books here, so that its articles carry counter-accounts.
bool keeps_counter_accounts();
bool numbers_barcodes();
bool numbers_distributor_codes();
/// Proposes in the standard form the codes that the company numbers; a number that no longer fits its layout proposes
/// nothing, and the user is told once which counter is used up.
void propose_article_codes(ArticleWindowState& state, FormView& view);
/// The article code alone, as its category or its prefix changed: the barcode and the distributor's code stay.
void propose_code_alone(ArticleWindowState& state, FormView& view);

/// A customer edition's article code begins with a prefix: the first four characters of the internal reference of
/// the article's producer, "0000" without one; then the article code is proposed again. Only with automatic article
/// codes in a layout with a prefix; an unknown producer proposes nothing.
ErrorCode propose_article_code(ArticleWindowState& state, FormView& view);

/// The first characters of each deposit title of the company, beside its rows of the standard form.
void show_deposit_titles(const ArticleWindowState& state, FormView& view);

/// The working year's totals and the stock under each title, as the standard form shows them now.
ProgressiveBlock shown_block(const FormView& view);

/// The standard form's derived figures: stock, deposit totals, availability, averages, net price, indexes.
void refresh_standard_figures(ArticleWindowState& state, FormView& view);
void show_deposit_totals(ArticleWindowState& state, FormView& view, bool own_goods);
void show_availability(FormView& view);
void show_averages(FormView& view, bool second_currency);
void show_permanence_index(FormView& view);
/// The strip beneath the pages: code, description and stock of the article.
void show_article_summary(ArticleWindowState& state, FormView& view);

/// The field procedure of the standard article's form.
ErrorCode standard_article_proc(ArticleWindowState& state, FieldCall& call);
