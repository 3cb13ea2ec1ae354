// The registers printed on numbered sheets: the journal register, the VAT registers and the headings of blank sheets.
// A definitive print that reached the printer whole, and that the user confirms, stores how far it printed.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <string>

struct JournalRegisterSelection {
    bool definitive = false;
    DayNumber from;
    DayNumber to;
};

/// The report of the window "Stampa del Giornale di Contabilità". `tab_separated_file` sends it there, without the
/// dialog.
PrintOutcome print_journal_register(const JournalRegisterSelection& selection,
                                    const std::string& tab_separated_file = {});

struct VatRegisterSelection {
    bool definitive = false;
    Text<2> vat_register;
    DayNumber from;
    DayNumber to;
};

/// The report of the window "Stampa dei Registri IVA". A definitive print starts the day after the register's last
/// definitive print.
PrintOutcome print_vat_register(const VatRegisterSelection& selection, const std::string& tab_separated_file = {});

/// The headings of the sheets `first` to `last`: the firm, the year and the page number on each.
PrintOutcome print_register_headings(int year, std::int32_t first, std::int32_t last,
                                     const std::string& tab_separated_file = {});

class ProcedureTable;

/// The windows and commands of the registers.
void register_registers();
/// The procedure of the headings' window.
void add_registers_procedures(ProcedureTable& procedures);
