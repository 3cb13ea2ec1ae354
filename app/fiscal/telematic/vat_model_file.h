// The telematic file of the VAT returns kept in the table of the VAT models: a header A, a record B for each return
// of the kind chosen and a trailer Z, 1900 characters each. The yearly communications go as "IVC10", with whole
// units; the periodic declarations as "IVP01", with the amounts as stored.
#pragma once

#include "framework/runtime/error.h"
#include "records/core/tbut.h"
#include "records/rules/telematic_records.h"
#include "records/tables/tbdp.h"
#include "resources/fiscal/telematic.h"

#include <span>
#include <string>
#include <vector>

/// The "Tipo di modello" of window 1570.
enum class VatModelFileKind : std::uint32_t { Communication = 1, Declaration = 2 };

struct VatModelFileOptions {
    VatModelFileKind kind = VatModelFileKind::Communication;
    bool by_intermediary = false; ///< "Tipologia fornitore dei dati" 10 in place of 01
    Text<16> supplier_tax_code;   ///< which the communication's header carries
    std::string producer;         ///< the software producer's fiscal code, 11 characters
};

/// The communication takes the yearly returns; the declaration every other one.
bool vat_model_file_takes(VatModelFileKind kind, const TBDPRecord& model);

/// The file's records for the returns given, in their order: those of the kind chosen, between the header and the
/// trailer. Fails with vat_model_file_empty when none is of the kind, or when a value does not fit its field, which
/// `fault` then names.
ErrorCode vat_model_file_records(const VatModelFileOptions& options, const TBUTRecord& company,
                                 std::span<const TBDPRecord> models, std::vector<std::string>& records,
                                 TelematicFault& fault);

/// "Accetta" of window 1570: reads the returns of the range, asks where to write them and writes the file whole, or
/// says why it did not and keeps the file that was there.
void write_vat_model_file(const VatModelFileData& data, const VatModelFileForm& form);

void register_vat_model_file();
