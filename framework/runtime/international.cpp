#include "framework/runtime/international.h"

namespace {

constexpr int settings_version = 100;

International settings;

char* character_setting(FourCharCode code) {
    switch (code_value(code)) {
        case code_value("decp"_cc): return &settings.decimal_point;
        case code_value("sepm"_cc): return &settings.thousands_separator;
        case code_value("sepd"_cc): return &settings.date_separator;
        case code_value("sept"_cc): return &settings.time_separator;
        case code_value("secr"_cc): return &settings.password_echo;
        default: return nullptr;
    }
}

std::int16_t* preset_setting(FourCharCode code) {
    const std::uint32_t index = code_value(code) - code_value("pcl1"_cc);
    return index < settings.preset_decimals.size() ? &settings.preset_decimals[index] : nullptr;
}

} // namespace

const International& international() { return settings; }

void TXIntlInit() { settings = {}; }

ErrorCode TXIntlSet(FourCharCode code, int value) {
    if (char* character = character_setting(code))
        *character = static_cast<char>(value);
    else if (std::int16_t* preset = preset_setting(code))
        *preset = static_cast<std::int16_t>(value);
    else
        return ER_PARAM;
    return ok;
}

ErrorCode TXIntlGet(FourCharCode code, int& value) {
    if (const char* character = character_setting(code))
        value = static_cast<std::uint8_t>(*character);
    else if (const std::int16_t* preset = preset_setting(code))
        value = *preset;
    else if (code == "vers"_cc)
        value = settings_version;
    else
        return ER_PARAM;
    return ok;
}
