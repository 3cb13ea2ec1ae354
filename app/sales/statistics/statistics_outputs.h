// The files that some partners ask of the warehouse and the sales statistics, asked for by what the user types in the
// first code of the range: a text that begins with "#" (or "$" for the sales). The warehouse statistic writes the
// market-data service's product file, the manufacturer's sell-out file or the distributor's stock file, and makes an
// invoice of its groups for one customer of the firm; the sales statistic writes the FLASH2 file. The values that
// belong to the firm that asked for them are settings of the installation, blank until set: an output that lacks one
// is refused with a message that names them, and the statistic still prints.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "records/sales/dbdf.h"

#include <functional>
#include <span>
#include <string>

/// The settings of the outputs as the preferences file holds them (`pref_string::sell_out_partner` and those after
/// it), blank where none is set.
struct StatisticsOutputSettings {
    std::string sell_out_partner;
    std::string stock_partner;
    std::string flash_partner;
    std::string flash_email;
    struct {
        std::string code;
        std::string name;
        std::string address;
        std::string town;
        std::string postcode;
        std::string province;
        std::string vat_number;
        std::string agent;
        std::string payment_term;
        std::string causal;
        std::string accounting_causal;
        std::string warehouse;
    } invoice;
};
StatisticsOutputSettings statistics_output_settings();

/// Appends a document with its rows to the company's exchange file. None is installed until the exchange file is
/// written: the invoice of the warehouse statistic is then refused with a message.
using DocumentExporter = std::function<ErrorCode(const DBDFRecord& head, std::span<const DBRIRow> rows)>;
void set_document_exporter(DocumentExporter exporter);

/// Installs the outputs in the warehouse and the sales statistics.
void register_statistics_outputs();
