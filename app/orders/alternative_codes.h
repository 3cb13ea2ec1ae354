// The choice among the articles that one typed code may stand for: its own article, those that have it as their
// alternative code and those that have it as their bar code. The rows of orders, documents, movements and discount
// classes offer it through the hook of the discount classes once the orders have installed it.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "framework/ui/members/procedure_table.h"
#include "records/warehouse/dbmg.h"

#include <vector>

/// The articles that the codes name, each once however many ways it is reached: for each code that is not blank
/// and not one of the codes before it, the article of that code, then those that have it as their alternative code,
/// then those that have it as their bar code (for the second and third codes the article of the code comes last).
ErrorOr<std::vector<DBMGRecord>> collect_alternative_code_articles(const Text<16>& first,
                                                                   const Text<16>& second = Text<16>(),
                                                                   const Text<16>& third = Text<16>());

/// Installs the choice for every window that offers it.
void register_alternative_codes();
void add_alternative_codes_procedures(ProcedureTable& procedures);
