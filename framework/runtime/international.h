// The separators and preset decimal counts with which numbers, dates and times are shown.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <array>

struct International {
    char decimal_point = ',';       ///< 'decp'
    char thousands_separator = '.'; ///< 'sepm'
    char date_separator = '/';      ///< 'sepd'
    char time_separator = ':';      ///< 'sept'
    char password_echo = '*';       ///< 'secr'
    /// 'pcl1' to 'pcl6': the decimals of the company's prices, quantities and amounts, which field formats refer to.
    std::array<std::int16_t, 6> preset_decimals{};
};

/// The settings of the process. They change only at login, on the main thread.
const International& international();

/// Restores the initial settings.
void TXIntlInit();
/// Both answer ER_PARAM for an unknown code. 'vers' can only be read.
ErrorCode TXIntlSet(FourCharCode code, int value);
ErrorCode TXIntlGet(FourCharCode code, int& value);
