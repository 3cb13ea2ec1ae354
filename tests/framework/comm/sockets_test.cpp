/*
 * Connects two sockets over the loopback address and checks transfers, timeouts, closed peers and
 * the parsing of addresses. Each connected test builds its pair through one helper and then works
 * on both ends from a single thread.
 */
#include "framework/comm/sockets.h"
#include "tests/support/testing.h"

namespace {

struct Loopback {
    // Port 0 lets the system choose a free port, which the endpoint then holds for the address.
    // For TCP, connecting before accepting does not block, because the system completes the
    // connection from the listening queue.
    explicit Loopback(NLKind kind) {
        NLAddress address;
        EXPECT_OK(NLListen(endpoint, kind, 0, 0, NLMode::Blocking));
        EXPECT_OK(NLParseAddress(kind, "127.0.0.1:" + std::to_string(endpoint.port), address));
        EXPECT_OK(NLConnect(NLNewPeer(kind, NLMode::Blocking), address, client));
        EXPECT_OK(NLAccept(endpoint, server));
    }

    NLEndpoint endpoint;
    NLConnection client, server;
};

TEST(Sockets, ABufferGoesThereAndBackOverTcpAndUdp) {
    for (const NLKind kind : {NLKind::Tcp, NLKind::Udp}) {
        Loopback link(kind);
        ByteVector buffer(6);
        EXPECT_EQ(NLSendAll(link.client, bytes_of("andata")), 6);
        EXPECT_EQ(NLReceiveAll(link.server, buffer), 6);
        EXPECT_EQ(NLSendAll(link.server, buffer), 6);
        buffer.assign(6, 0);
        EXPECT_EQ(NLReceiveAll(link.client, buffer), 6);
        EXPECT_EQ(text_of(buffer), "andata");

        // Nothing more is sent, so without this limit the receive would wait forever.
        ASSERT_OK(NLSetReceiveTimeout(link.client, std::chrono::milliseconds(10)));
        EXPECT_EQ(NLReceive(link.client, buffer), ER_NET_TIMED_OUT);
    }
}

TEST(Sockets, AClosedPeerEndsAReceiveAndFailsASendWithoutASignal) {
    Loopback link(NLKind::Tcp);
    ASSERT_OK(NLSend(link.server, bytes_of("met")));
    ASSERT_OK(NLDisconnect(link.server));
    // 16,777,216 bytes: far more than the 3 that arrive, so the receive gives 0 for a peer that
    // closed early, and too many for the send to finish before the reset.
    ByteVector buffer(1 << 24);
    EXPECT_EQ(NLReceiveAll(link.client, buffer), 0);
    EXPECT_EQ(NLSendAll(link.client, buffer), ER_NET_CONNECTION_RESET);
    // Writing again to a broken connection can raise SIGPIPE, which would end the test program.
    EXPECT_EQ(NLSend(link.client, buffer), ER_NET_CONNECTION_RESET);

    int tcp_port = 0, udp_port = 0;
    // The endpoint still holds its port, the one that this search is limited to.
    EXPECT_EQ(NLFindFreePorts(link.endpoint.port - 1, 1, tcp_port, udp_port), ER_NET_NO_FREE_PORTS);
}

TEST(Sockets, OnlyAddressesAreParsed) {
    NLAddress address;
    for (const char* text : {"10.0.0.7:9100", "10.0.0.7", "255.255.255.255"}) {
        ASSERT_OK(NLParseAddress(NLKind::Tcp, text, address));
        EXPECT_EQ(NLAddressText(address), text);
    }
    // A host name is refused rather than looked up, and 70000 is above the highest port, 65535.
    for (const char* text : {"stampante:9100", "", "10.0.0.7:70000"})
        EXPECT_EQ(NLParseAddress(NLKind::Tcp, text, address), ER_PARAM) << text;
}

} // namespace
