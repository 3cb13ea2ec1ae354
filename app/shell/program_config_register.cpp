/*
 * Keeps the cash register page in step with the driver and turns the point-of-sale flags into the
 * page's choices and back. A change of type runs through the preferences in memory, the driver,
 * the model name it gives and last the enabled items. Page state lives in the dialog's data, and
 * an empty model name there switches the register's options off.
 */
#include "app/shell/program_config_register.h"

#include "app/shell/cash_register.h"
#include "app/shell/program_config.h"
#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/dialogs/item.h"
#include "resources/shell/program_config.h"

namespace {

// These numbers are what `pdri` holds and what goes into `cash_register_type`, so renumbering them
// would change the meaning of preferences already saved.
enum class RegisterType { Rch = 1, Fasy = 2, EpsonFp = 3 };

ProgramConfigData& data_of(DialogObject& dialog) { return dialog.data<ProgramConfigData>(); }

/// The kinds of PLU that a register type can work with.
std::uint32_t plu_choices(std::uint8_t type) {
    // A type outside the three, 0 for instance, takes the default branch and gets all three kinds,
    // mask 7.
    switch (static_cast<RegisterType>(type)) {
        case RegisterType::Fasy: return plu::external | plu::slave;
        case RegisterType::EpsonFp: return plu::slave;
        default: return plu::internal | plu::external | plu::slave;
    }
}

} // namespace

bool knows_register(DialogObject& dialog) { return !data_of(dialog).n9tic.view().empty(); }

void show_register_model(DialogObject& dialog) {
    Item(dialog, "9TIC"_cc).set(std::string(data_of(dialog).n9tic.view()));
}

void read_register_model(DialogObject& dialog) {
    data_of(dialog).n9tic = pos_get_model_name(model_name_size);
    show_register_model(dialog);
}

// PLUE and RSBA exclude each other: whenever one is enabled the other is disabled, and both
// internal and slave PLU leave RSBA open.
void enable_plu_options(DialogObject& dialog) {
    const bool external = data_of(dialog).plum == plu::external;
    Item(dialog, "PLUE"_cc).enable(external);
    Item(dialog, "RSBA"_cc).enable(!external);
}

void show_register_options(DialogObject& dialog) {
    if (!knows_register(dialog)) {
        for (const FourCharCode item : {"CACT"_cc, "PLUE"_cc, "RSBA"_cc, "PLUM"_cc, "BUSC"_cc, "GENM"_cc})
            Item(dialog, item).disable();
        return;
    }
    // PLUE and RSBA are left out here because enable_plu_options decides them from the PLU kind.
    for (const FourCharCode item : {"CACT"_cc, "PLUM"_cc, "BUSC"_cc, "GENM"_cc})
        Item(dialog, item).enable();
    enable_plu_options(dialog);
    Item(dialog, "PLUM"_cc).enable_only(plu_choices(data_of(dialog).pdri));
}

void use_register_type(std::int16_t type) {
    ProgramPrefs& prefs = program_prefs();
    const bool linked = prefs.cash_register_active.get() != 0;
    // The old driver goes before the new type is stored, while the preferences still name the type
    // it was made for.
    if (linked)
        pos_destroy_driver();
    prefs.cash_register_type = type;
    pos_create_driver(linked);
}

void change_register_type(DialogObject& dialog) {
    use_register_type(static_cast<std::int16_t>(data_of(dialog).pdri));
    read_register_model(dialog);
    // A kind of PLU that the new type cannot work with gives way to the first one it can.
    ProgramConfigData& data = data_of(dialog);
    const std::uint32_t choices = plu_choices(data.pdri);
    // The lowest set bit of the mask is the first kind allowed: for Fasy, 2 | 4 = 6, so internal
    // (1) shares no bit with it and becomes 6 & -6 = 2, external. This must precede
    // show_register_options, which reads `plum`.
    if ((data.plum.get() & choices) == 0) {
        data.plum = choices & (~choices + 1);
        Item(dialog, "PLUM"_cc).load();
    }
    show_register_options(dialog);
}

PosChoices pos_choices_from(std::uint32_t flags) {
    PosChoices choices;
    // External wins if both PLU bits are set, and neither means internal.
    choices.plu = (flags & pos_flag::external_plu) != 0 ? plu::external
                  : (flags & pos_flag::slave_plu) != 0  ? plu::slave
                                                        : plu::internal;
    choices.tables =
        ((flags & pos_flag::local_plu_table) != 0 ? 1u : 0u) | ((flags & pos_flag::remote_plu_tables) != 0 ? 2u : 0u);
    // The smallest buffer flagged wins, and none flagged counts as 1000. Flags of 0 therefore come
    // back from pos_flags_from as 0x20.
    choices.buffer = (flags & pos_flag::buffer_100) != 0 ? 1u : (flags & pos_flag::buffer_400) != 0 ? 2u : 4u;
    choices.automatic_reading = (flags & pos_flag::automatic_reading) != 0;
    choices.modem = (flags & pos_flag::modem) != 0;
    return choices;
}

std::uint32_t pos_flags_from(const PosChoices& choices) {
    std::uint32_t flags = 0;
    flags |= bit_if(choices.plu == plu::external, pos_flag::external_plu);
    flags |= bit_if(choices.plu == plu::slave, pos_flag::slave_plu);
    flags |= bit_if((choices.tables & 1) != 0, pos_flag::local_plu_table);
    flags |= bit_if((choices.tables & 2) != 0, pos_flag::remote_plu_tables);
    flags |= choices.buffer == 1   ? pos_flag::buffer_100
             : choices.buffer == 2 ? pos_flag::buffer_400
                                   : pos_flag::buffer_1000;
    flags |= bit_if(choices.automatic_reading, pos_flag::automatic_reading);
    flags |= bit_if(choices.modem, pos_flag::modem);
    return flags;
}
