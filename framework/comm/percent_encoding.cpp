#include "framework/comm/percent_encoding.h"

std::string percent_encoded(std::string_view text, std::string_view kept) {
    constexpr std::string_view unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    constexpr std::string_view hex_digits = "0123456789ABCDEF";
    std::string encoded;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (unreserved.find(character) != text.npos || kept.find(character) != text.npos)
            encoded += character;
        else
            encoded += {'%', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
    }
    return encoded;
}
