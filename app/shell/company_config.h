// The company's configuration: what its window shows of the status block and the shared code settings, what a save
// stores of it, and the commands of the configuration windows of this package.
#pragma once

#include "app/shell/company_codes.h"
#include "records/core/syst.h"
#include "resources/shell/config.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

class ProgramRegistry;

/// The code settings that the form shows, each where the company's sharing keeps it.
struct CompanyCodeSettings {
    std::int32_t account_code_options = 0;
    std::int32_t account_group_length = 2;
    std::int32_t account_length = 2;
    std::int32_t last_party_number = 0;
    std::int32_t last_article_number = 0;
};

/// The session's values, as get_code_setting gives them.
CompanyCodeSettings current_code_settings();

/// Everything the company form shows: its data record and the records of its embedded forms.
struct CompanyConfigValues {
    CompanyConfigData choices{};
    CompanyPostponementForm postponement{};
    CompanyArticleCodesForm article_codes{};
    CompanyDocumentTypeForm document_type{};
    CompanyTillPriceListForm till{};
    CompanyPartyCodesForm party_codes{};
};

/// The form's values for a status block. The proposed document type is left for the caller, who has its list.
CompanyConfigValues company_config_values(const SystemStatus& status, const CompanyCodeSettings& codes);

/// The two characters of the entry at a position of the list of document types.
using DocumentTypeCode = std::function<std::array<char, 2>(int position)>;

/// Puts into `status` only what the user changed: each value of `edited` that differs from `filled`, which the form
/// showed when it was filled, and the default that it showed for a choice stored as 0. Every other byte of `status`,
/// counters included, stays as it is.
void store_changed_values(const CompanyConfigValues& edited, const CompanyConfigValues& filled, SystemStatus& status,
                          const DocumentTypeCode& document_type_code);

/// The code settings that the user changed, in the order they are to be stored.
std::vector<std::pair<CodeSetting, std::int32_t>> changed_code_settings(const CompanyConfigValues& edited,
                                                                        const CompanyConfigValues& filled);

/// Asks before a lot mode ("Carico" bit 0, "Scarico" bit 1) is switched on that was off, and on "Continua" stores today
/// as the day it began. -1 to go on with the save, 0 when the user declined or the day could not be stored (which is
/// reported).
int confirm_lot_mode_change(std::uint32_t remembered_mask, std::uint32_t new_mask);
/// The same for the cost centres (bit 0), with the day they began.
int confirm_cost_centre_activation(std::uint32_t remembered_value, std::uint32_t new_value);

/// Opens the company's configuration, or brings it forward.
int open_company_config();
/// Opens the label format of the company, or brings it forward.
int open_label_format();
/// Opens the recalculation in euro, or brings forward the window that shares its number.
int open_euro_recalc();

/// XAZI and ETKF, and the branches of the company, label format and recalculation windows.
void register_config_commands(ProgramRegistry& registry);
