// The records in which databases and their clients are listed.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"

#include <string>

/// The text of a field that ends at its first zero byte.
template <std::size_t Size>
std::string_view terminated_text(const std::array<char, Size>& field) {
    const std::string_view whole(field.data(), Size);
    return whole.substr(0, whole.find('\0'));
}

/// Cuts the text so that its terminator fits.
template <std::size_t Size>
void set_terminated_text(std::array<char, Size>& field, std::string_view text) {
    field.fill('\0');
    text.copy(field.data(), Size - 1);
}

struct ServerEntry {
    static constexpr FourCharCode tcp = "#tcp"_cc;    ///< PostgreSQL at a fixed address
    static constexpr FourCharCode listed = "#lst"_cc; ///< from QRMGetServerList

    UInt32 list_position;
    Stored<FourCharCode> transport;
    std::array<std::uint8_t, 4> address{}; ///< IPv4, in network order
    UInt32 service_port;
    UInt32 second_port;
    std::array<std::uint8_t, 12> reserve_20{};
    std::array<char, 32> name{};        ///< terminated
    std::array<char, 32> description{}; ///< terminated
    UInt16 product_code;
};
static_assert(sizeof(ServerEntry) == 98);

enum class ClientState : std::uint16_t { None = 0, Active = 1, Removed = 2 };

enum class ClientFlags : std::uint32_t { None = 0, Removed = 1, RunningProcedure = 2, LoggedIn = 8 };
FLAG_ENUM(ClientFlags);

struct ClientSessionRecord {
    std::array<std::uint8_t, 6> reserve_0{};
    Stored<ClientState> state;
    Stored<FourCharCode> procedure; ///< of QRMDeclareClientState
    std::array<std::uint8_t, 6> reserve_12{};
    Int32 client_id;
    std::array<std::uint8_t, 4> reserve_22{};
    UInt32 address; ///< IPv4, its first number highest; 0 on the database's own machine
    Int32 port;
    DayNumber connected_on;
    UInt32 connected_at;
    DayNumber active_on;
    UInt32 active_at;
    Int32 request_count;
    std::array<std::uint8_t, 4> reserve_50{};
    Stored<ClientFlags> flags;
    /// Who works there: the program's user when the books ask for user names, else the system account; terminated.
    /// Empty in the records of a workstation that does not fill it, which reserves these bytes.
    std::array<char, 32> user{};
    std::array<char, 78> name{}; ///< of the workstation; terminated
};
static_assert(sizeof(ClientSessionRecord) == 168 && offsetof(ClientSessionRecord, user) == 58 &&
              offsetof(ClientSessionRecord, name) == 90);

/// The workstation and, when the record names one, its user, as a message shows them: "vm (utente anna)".
std::string workstation_and_user(const ClientSessionRecord& client);
