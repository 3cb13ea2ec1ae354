// TCP and UDP over IPv4.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"

#include <chrono>
#include <memory>
#include <string>

class Descriptor;

inline constexpr ErrorCode ER_NET_INTERRUPTED = package_error(ErrorPackage::Network, 1);
inline constexpr ErrorCode ER_NET_BAD_ADDRESS_KIND = package_error(ErrorPackage::Network, 2);
inline constexpr ErrorCode ER_NET_BAD_ENDPOINT_KIND = package_error(ErrorPackage::Network, 3);
inline constexpr ErrorCode ER_NET_TIMED_OUT = package_error(ErrorPackage::Network, 4);
inline constexpr ErrorCode ER_NET_CONNECTION_RESET = package_error(ErrorPackage::Network, 5);
inline constexpr ErrorCode ER_NET_NO_FREE_PORTS = package_error(ErrorPackage::Network, 6);
inline constexpr ErrorCode ER_NET_WRONG_VERSION = package_error(ErrorPackage::General, 31);
inline constexpr ErrorCode ER_NET_NOT_OPEN = package_error(ErrorPackage::General, 33);

/// A placeholder passes through the operations without a socket.
enum class NLKind { Tcp = 0, Placeholder = 1, Udp = 2 };
enum class NLMode { NonBlocking, Blocking };

/// Closed with its last holder: a UDP connection shares the socket of the endpoint that accepted it.
using NLSocketHandle = std::shared_ptr<Descriptor>;

/// Host and port are in the machine's byte order.
struct NLAddress {
    NLKind kind = NLKind::Tcp;
    std::uint32_t host = 0;
    std::uint16_t port = 0;
};

struct NLEndpoint {
    NLKind kind = NLKind::Placeholder;
    std::uint16_t port = 0;
    std::intptr_t user_value = 0;
    NLSocketHandle socket;
    NLAddress address;
    NLMode mode = NLMode::Blocking;
};

struct NLPeer {
    NLKind kind = NLKind::Placeholder;
    NLMode mode = NLMode::Blocking;
};

struct NLConnection {
    NLKind kind = NLKind::Placeholder;
    NLSocketHandle socket;
    NLAddress address; ///< for UDP the destination, and after a receive the sender
};

struct NLInterface {
    NLAddress address;
    NLAddress broadcast;
    NLAddress netmask;
    unsigned flags = 0; ///< the system's IFF_ bits
};

/// Sockets need no start or end here. The version's low byte is the major number: up to 2.2 is granted.
ErrorCode NLStartup(std::uint16_t version);
ErrorCode NLInit();
ErrorCode NLEnd();

/// The package's code for an errno value, for the current one, and for a system call's result when that is -1.
ErrorCode NLMapError(int error_number);
ErrorCode NLLastError();
ErrorCode NLResult(long result);

ErrorCode NLSocket(NLSocketHandle& socket, NLKind kind, NLMode mode);

/// With port 0 the system chooses one, which the endpoint then holds.
ErrorCode NLListen(NLEndpoint& endpoint, NLKind kind, std::uint16_t port, std::intptr_t user_value, NLMode mode);
ErrorCode NLAccept(NLEndpoint& endpoint, NLConnection& connection);
ErrorCode NLClose(NLEndpoint& endpoint);

NLPeer NLNewPeer(NLKind kind, NLMode mode);
void NLDisposePeer(NLPeer& peer);
ErrorCode NLConnect(const NLPeer& peer, const NLAddress& address, NLConnection& connection);
ErrorCode NLDisconnect(NLConnection& connection);

/// The number of bytes sent or received. A non-blocking socket that is not ready gives ER_WOULD_WAIT.
ErrorCode NLSend(const NLConnection& connection, ByteView bytes);
ErrorCode NLSendAll(const NLConnection& connection, ByteView bytes);
ErrorCode NLReceive(NLConnection& connection, ByteSpan buffer);

/// The size of the buffer, or 0 when the peer closed or a signal came before it was full.
ErrorCode NLReceiveAll(NLConnection& connection, ByteSpan buffer);
ErrorCode NLSetReceiveTimeout(const NLConnection& connection, std::chrono::milliseconds timeout);

/// "192.168.1.5:9100"; without a port, port 0. Names are not looked up: ER_PARAM.
ErrorCode NLParseAddress(NLKind kind, std::string_view text, NLAddress& address);

/// Empty for all but a TCP address.
std::string NLAddressText(const NLAddress& address);

/// The number of the machine's IPv4 interfaces.
ErrorCode NLGetInterfaces(std::vector<NLInterface>& interfaces);
ErrorCode NLGetInterface(const std::vector<NLInterface>& interfaces, int index, NLInterface& interface);

/// The first of `count` free UDP ports from `first` on whose successor is a free TCP port. Both are -1 when none is.
ErrorCode NLFindFreePorts(std::uint16_t first, int count, int& tcp_port, int& udp_port);
