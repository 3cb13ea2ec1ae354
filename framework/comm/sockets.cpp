/*
 * Wraps the system's IPv4 sockets in shared handles and turns their failures into ErrorCode
 * values. A server goes from NLListen to NLAccept, a client from NLNewPeer to NLConnect; both end
 * with an NLConnection, which the send and receive calls work on. System call results pass through
 * NLResult, which reads errno and so must come before any other call that could change it.
 * Addresses stay in machine byte order and are swapped only in the conversions at the system's
 * edge.
 */
#include "framework/comm/sockets.h"

#include "framework/runtime/files/descriptor.h"
#include "framework/runtime/system_error.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <bit>
#include <charconv>
#include <cstring>

namespace {

constexpr int listen_backlog = 1024;
constexpr std::uint8_t highest_version = 2;

// The bit_cast works because sockaddr and sockaddr_in have the same size, and it avoids reading
// one type through a pointer to the other. Port 9100, 0x238C, leaves here as the bytes 23 8C.
sockaddr to_system(const NLAddress& address) {
    return std::bit_cast<sockaddr>(sockaddr_in{AF_INET, htons(address.port), {htonl(address.host)}});
}

// A null address gives host 0 and port 0. The family is not checked, so callers pass IPv4
// addresses only.
NLAddress from_system(NLKind kind, const sockaddr* address) {
    if (!address)
        return {kind};
    const auto ipv4 = std::bit_cast<sockaddr_in>(*address);
    return {kind, ntohl(ipv4.sin_addr.s_addr), ntohs(ipv4.sin_port)};
}

bool has_socket(NLKind kind) { return kind == NLKind::Tcp || kind == NLKind::Udp; }

// Close-on-exec keeps the socket out of programs started later. The flags serve both socket() and
// accept4(), as an accepted socket does not inherit the listener's non-blocking mode on Linux.
int socket_flags(NLMode mode) { return SOCK_CLOEXEC | (mode == NLMode::NonBlocking ? SOCK_NONBLOCK : 0); }

template <class Value>
ErrorCode set_option(const NLSocketHandle& socket, int option, const Value& value) {
    return NLResult(setsockopt(socket->get(), SOL_SOCKET, option, &value, sizeof value));
}

ErrorCode bind_to_port(const NLSocketHandle& socket, std::uint16_t port) {
    // Host 0 is INADDR_ANY, which binds on all interfaces.
    const sockaddr any_address = to_system({.port = port});
    return NLResult(bind(socket->get(), &any_address, sizeof any_address));
}

// The probe sets no SO_REUSEADDR, so it can find a port taken that NLListen could still bind. It
// closes on return, which leaves the port to the caller.
bool is_port_free(NLKind kind, std::uint16_t port) {
    NLSocketHandle probe;
    return NLSocket(probe, kind, NLMode::Blocking).succeeded() && bind_to_port(probe, port).succeeded();
}

/// The system reports an expired time-out of a blocking socket as it does a non-blocking one that is not ready.
ErrorCode transfer_result(const NLSocketHandle& socket, long result) {
    // Comes first because fcntl may overwrite errno.
    const ErrorCode code = NLResult(result);
    const bool timed_out = code == ER_WOULD_WAIT && !(fcntl(socket->get(), F_GETFL) & O_NONBLOCK);
    return timed_out ? ER_NET_TIMED_OUT : code;
}

// Gives up this holder's share only; a second release gives ER_NET_NOT_OPEN.
ErrorCode release(NLSocketHandle& socket) {
    if (!socket)
        return ER_NET_NOT_OPEN;
    socket.reset();
    return ok;
}

} // namespace

ErrorCode NLStartup(std::uint16_t version) {
    // 0x0102 is major 2, minor 1 and is granted; 0x0003 is major 3 and is refused.
    const int major = version & 0xFF;
    const int minor = version >> 8;
    return major >= 1 && major <= highest_version && minor <= highest_version ? ok : ER_NET_WRONG_VERSION;
}

ErrorCode NLInit() { return NLStartup(highest_version); }

ErrorCode NLEnd() { return ok; }

ErrorCode NLMapError(int error_number) {
    switch (error_number) {
        case EINTR: return ER_NET_INTERRUPTED;
        case ETIMEDOUT: return ER_NET_TIMED_OUT;
        case EPIPE:
        case ECONNRESET: return ER_NET_CONNECTION_RESET;
        case EINPROGRESS:
        case EWOULDBLOCK: return ER_WOULD_WAIT;
        case EADDRINUSE: return ER_BUSY;
        default: return error_from_errno(error_number);
    }
}

ErrorCode NLLastError() { return NLMapError(errno); }

ErrorCode NLResult(long result) { return result == -1 ? NLLastError() : static_cast<int>(result); }

ErrorCode NLSocket(NLSocketHandle& socket, NLKind kind, NLMode mode) {
    if (!has_socket(kind))
        return ER_NET_BAD_ENDPOINT_KIND;
    const int type = kind == NLKind::Tcp ? SOCK_STREAM : SOCK_DGRAM;
    socket = std::make_shared<Descriptor>(TRY_VALUE(NLResult(::socket(AF_INET, type | socket_flags(mode), 0))));
    return ok;
}

ErrorCode NLListen(NLEndpoint& endpoint, NLKind kind, std::uint16_t port, std::intptr_t user_value, NLMode mode) {
    // Built aside so that a failure closes the new socket and leaves the caller's endpoint as it
    // was.
    NLEndpoint opened{.kind = kind, .port = port, .user_value = user_value, .mode = mode};
    if (has_socket(kind)) {
        TRY(NLSocket(opened.socket, kind, mode));
        // Has to precede bind to count; it lets a restarted server take its port while old
        // connections are still in TIME_WAIT.
        TRY(set_option(opened.socket, SO_REUSEADDR, 1));
        TRY(bind_to_port(opened.socket, port));
        if (kind == NLKind::Tcp)
            TRY(NLResult(listen(opened.socket->get(), listen_backlog)));
        sockaddr bound{};
        socklen_t size = sizeof bound;
        TRY(NLResult(getsockname(opened.socket->get(), &bound, &size)));
        opened.address = from_system(kind, &bound);
        opened.port = opened.address.port;
    }
    endpoint = std::move(opened);
    return ok;
}

ErrorCode NLAccept(NLEndpoint& endpoint, NLConnection& connection) {
    if (!has_socket(endpoint.kind) && endpoint.kind != NLKind::Placeholder)
        return ER_NET_BAD_ENDPOINT_KIND;
    if (has_socket(endpoint.kind) && !endpoint.socket)
        return ER_NET_NOT_OPEN;
    // UDP keeps this share of the endpoint's socket and accepts without waiting; for TCP the
    // accepted socket replaces it below.
    NLSocketHandle socket = endpoint.socket;
    if (endpoint.kind == NLKind::Tcp) {
        sockaddr peer{};
        socklen_t size = sizeof peer;
        const int accepted = TRY_VALUE(NLResult(accept4(socket->get(), &peer, &size, socket_flags(endpoint.mode))));
        socket = std::make_shared<Descriptor>(accepted);
        // From here the endpoint's address is the latest peer's, while its `port` still holds the
        // listening port.
        endpoint.address = from_system(endpoint.kind, &peer);
    }
    connection = {endpoint.kind, std::move(socket), endpoint.address};
    return ok;
}

ErrorCode NLClose(NLEndpoint& endpoint) { return release(endpoint.socket); }

NLPeer NLNewPeer(NLKind kind, NLMode mode) { return {kind, mode}; }

void NLDisposePeer(NLPeer& peer) { peer = {}; }

ErrorCode NLConnect(const NLPeer& peer, const NLAddress& address, NLConnection& connection) {
    if (!has_socket(peer.kind))
        return ok;
    NLSocketHandle socket;
    TRY(NLSocket(socket, peer.kind, peer.mode));
    // A UDP socket is not connected in the system: the address is only kept as the destination for
    // NLSend.
    if (peer.kind == NLKind::Udp) {
        TRY(set_option(socket, SO_BROADCAST, 1));
    } else {
        // A non-blocking socket goes on connecting by itself.
        const sockaddr target = to_system(address);
        if (connect(socket->get(), &target, sizeof target) != 0 && errno != EINPROGRESS)
            return NLLastError();
    }
    connection = {peer.kind, std::move(socket), address};
    return ok;
}

ErrorCode NLDisconnect(NLConnection& connection) { return release(connection.socket); }

ErrorCode NLSend(const NLConnection& connection, ByteView bytes) {
    if (!connection.socket)
        return ER_NET_NOT_OPEN;
    const int socket = connection.socket->get();
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, hence ER_NET_CONNECTION_RESET,
    // where SIGPIPE would by default end the process.
    if (connection.kind == NLKind::Tcp)
        return NLResult(send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL));
    const sockaddr target = to_system(connection.address);
    return NLResult(sendto(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL, &target, sizeof target));
}

// Repeats partial sends, such as 600 and then 400 of 1000 bytes. A failure part way gives the code
// alone, not how many bytes had gone.
ErrorCode NLSendAll(const NLConnection& connection, ByteView bytes) {
    for (ByteView rest = bytes; !rest.empty();) {
        const ErrorCode sent = NLSend(connection, rest);
        if (sent == ER_NET_INTERRUPTED)
            continue;
        if (sent <= 0)
            return sent;
        rest = rest.subspan(sent.value());
    }
    return static_cast<int>(bytes.size());
}

ErrorCode NLReceive(NLConnection& connection, ByteSpan buffer) {
    if (!connection.socket)
        return ER_NET_NOT_OPEN;
    sockaddr sender{};
    socklen_t size = sizeof sender;
    const long received = recvfrom(connection.socket->get(), buffer.data(), buffer.size(), 0, &sender, &size);
    // TCP leaves `sender` zeroed, so the peer's address stays; for UDP the next send then answers
    // this sender.
    if (received >= 0 && sender.sa_family == AF_INET)
        connection.address = from_system(connection.kind, &sender);
    return transfer_result(connection.socket, received);
}

ErrorCode NLReceiveAll(NLConnection& connection, ByteSpan buffer) {
    for (ByteSpan rest = buffer; !rest.empty();) {
        const ErrorCode received = NLReceive(connection, rest);
        if (received <= 0)
            return received == ER_NET_INTERRUPTED ? ok : received;
        rest = rest.subspan(received.value());
    }
    return static_cast<int>(buffer.size());
}

ErrorCode NLSetReceiveTimeout(const NLConnection& connection, std::chrono::milliseconds timeout) {
    if (!connection.socket)
        return ER_NET_NOT_OPEN;
    // 2500 ms becomes 2 s and 500000 µs. Zero means no limit to the system.
    return set_option(connection.socket, SO_RCVTIMEO, timeval{timeout.count() / 1000, timeout.count() % 1000 * 1000});
}

ErrorCode NLParseAddress(NLKind kind, std::string_view text, NLAddress& address) {
    if (!has_socket(kind))
        return kind == NLKind::Placeholder ? ok : ER_NET_BAD_ADDRESS_KIND;
    const std::size_t colon = text.find(':');
    in_addr host{};
    // inet_aton needs the terminated copy, and also takes short forms: "127.1" is 127.0.0.1.
    if (!inet_aton(std::string(text.substr(0, colon)).c_str(), &host))
        return ER_PARAM;

    std::uint16_t port = 0;
    if (const std::string_view digits = colon == text.npos ? "" : text.substr(colon + 1); !digits.empty()) {
        // The 16-bit target makes 70000 fail as out of range, and the `end` test refuses "91x".
        const auto [end, error] = std::from_chars(digits.begin(), digits.end(), port);
        if (error != std::errc() || end != digits.end())
            return ER_PARAM;
    }
    address = {kind, ntohl(host.s_addr), port};
    return ok;
}

std::string NLAddressText(const NLAddress& address) {
    if (address.kind != NLKind::Tcp)
        return {};
    const in_addr host{htonl(address.host)};
    char dotted[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &host, dotted, sizeof dotted);
    return dotted + (address.port ? ":" + std::to_string(address.port) : "");
}

ErrorCode NLGetInterfaces(std::vector<NLInterface>& interfaces) {
    interfaces.clear();
    ifaddrs* list = nullptr;
    TRY(NLResult(getifaddrs(&list)));
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        // The system shares the broadcast field with the far end of a point-to-point link, so it
        // is read only under IFF_BROADCAST. An interface with two IPv4 addresses gives two
        // entries.
        interfaces.push_back({
            .address = from_system(NLKind::Tcp, entry->ifa_addr),
            .broadcast = from_system(NLKind::Tcp, entry->ifa_flags & IFF_BROADCAST ? entry->ifa_broadaddr : nullptr),
            .netmask = from_system(NLKind::Tcp, entry->ifa_netmask),
            .flags = entry->ifa_flags,
        });
    }
    freeifaddrs(list);
    return static_cast<int>(interfaces.size());
}

ErrorCode NLGetInterface(const std::vector<NLInterface>& interfaces, int index, NLInterface& interface) {
    if (index < 0 || index >= std::ssize(interfaces))
        return ER_NOT_FOUND;
    interface = interfaces[index];
    return ok;
}

ErrorCode NLFindFreePorts(std::uint16_t first, int count, int& tcp_port, int& udp_port) {
    tcp_port = udp_port = -1;
    // From 5000 with count 3 the pairs are 5000/5001, 5001/5002 and 5002/5003. Stopping below
    // UINT16_MAX keeps port + 1 within 16 bits.
    for (int port = first; port - first < count && port < UINT16_MAX; ++port) {
        if (is_port_free(NLKind::Udp, port) && is_port_free(NLKind::Tcp, port + 1)) {
            udp_port = port;
            tcp_port = port + 1;
            return ok;
        }
    }
    return ER_NET_NO_FREE_PORTS;
}
