/*
 * Runs FTP and HTTP transfers against Python servers that each test starts on the local machine,
 * and checks the resulting files, error codes and reply codes. The fixture reads the two port
 * numbers that the servers leave in the sandbox and opens a session whose callback adds the bytes
 * moved to a map. Each test then makes its own connection from that session, so closing the
 * session ends the connection too.
 */
#include "framework/comm/internet/ftp.h"
#include "framework/comm/internet/http.h"
#include "tests/framework/comm/background_program.h"

namespace {

FileSpec local(std::string_view name) { return spec_from_native_path(sandbox_path(name).string()); }

class Internet : public testing::Test {
protected:
    Internet() {
        // By common convention this turns off a proxy named in the environment, which could not
        // reach these loopback servers.
        setenv("no_proxy", "*", 1);
        std::istringstream(read_file("ports")) >> ftp_server >> http_server;
        ftp_server.insert(0, "127.0.0.1:");
        http_server.insert(0, "127.0.0.1:");
        EXPECT_OK(INOpenSession(session, [this](Traffic traffic, int count) { moved[traffic] += count; }));
    }

    // Comes first because its constructor waits for the ports file, which the fixture's
    // constructor body then reads.
    BackgroundProgram servers{{"/usr/bin/python3", "-B", source_path("tests/framework/comm/servers.py")}, "ports"};
    std::string ftp_server, http_server;
    std::map<Traffic, int> moved;
    // Declared after the map that its callback writes to, so it is destroyed before it.
    InternetSession session;
};

TEST_F(Internet, FilesArePutFetchedAndDeletedOverFtp) {
    FtpConnection ftp;
    ASSERT_OK(INConnectFTP(session, ftp, ftp_server, "alfa", "se:gre@to"));
    // Blank, #, % and ;type= have meanings in a URL, as : and @ have in the password above; the
    // file must still arrive under exactly this name.
    const std::string name = "/orders/n. 1 #50%;type=d";
    write_file("order.txt", "riga 1\r\nriga 2\r\n");

    for (const FtpType type : {FtpType::Text, FtpType::Binary}) {
        moved.clear();
        ASSERT_OK(INFtpPutFile(ftp, local("order.txt"), name, type));
        EXPECT_EQ(read_file("served" + name), type == FtpType::Text ? "riga 1\nriga 2\n" : "riga 1\r\nriga 2\r\n");
        ASSERT_OK(INFtpGetFileInto(ftp, name, local("home"), "copy.txt", type, FileMode::DeleteFirst));
        EXPECT_EQ(read_file("home/copy.txt"), read_file("order.txt"));
        // Each line has 6 characters and 2 line-end bytes, so 16 bytes travel each way. The text
        // transfer counts 16 as well, though the served file then holds 14.
        EXPECT_EQ(moved, (std::map<Traffic, int>{{Traffic::Received, 16}, {Traffic::Sent, 16}}));
    }
    EXPECT_EQ(INFtpGetFile(ftp, name, local("order.txt"), FtpType::Binary, FileMode::None), ER_FILE_EXISTS);

    // A line end in the name would start a second FTP command; the next deletion succeeds, so the
    // file was still there.
    EXPECT_EQ(INFtpDeleteFile(ftp, "x\r\nDELE " + name), ER_PARAM);
    EXPECT_OK(INFtpDeleteFile(ftp, name));
    // Even with DeleteFirst, a refused download leaves the local file as it was.
    EXPECT_EQ(INFtpGetFile(ftp, name, local("order.txt"), FtpType::Binary, FileMode::DeleteFirst), ER_INTERNET_REFUSED);
    EXPECT_EQ(INGetLastReply().code, 550);
    EXPECT_EQ(read_file("order.txt"), "riga 1\r\nriga 2\r\n");
    EXPECT_EQ(INFtpDeleteFile(ftp, name), ER_INTERNET_REFUSED);

    INCloseSession(session);
    EXPECT_EQ(INFtpDeleteFile(ftp, name), ER_BAD_OBJECT);
}

TEST_F(Internet, AnFtpConnectionFailsWhenItIsMade) {
    FtpConnection ftp;
    EXPECT_EQ(INConnectFTP(session, ftp, ftp_server, "alfa", "wrong"), ER_INTERNET_LOGIN_REFUSED);
    EXPECT_EQ(INGetLastReply().code, 530);
    EXPECT_EQ(INConnectFTP(session, ftp, "127.0.0.1:1", "alfa", ""), ER_INTERNET_NO_CONNECTION);
    // The part before @ is not split off as a user, so the whole text fails as a host name.
    EXPECT_EQ(INConnectFTP(session, ftp, "other@" + ftp_server, "alfa", ""), ER_INTERNET_UNKNOWN_HOST);
}

TEST_F(Internet, PagesAreDownloadedToFilesAndHandles) {
    HttpConnection http;
    ASSERT_OK(INConnectHTTP(session, http, http_server));
    ASSERT_OK(INHttpGetToFile(http, "/moved", local("page"), FileMode::None));
    EXPECT_EQ(read_file("page"), std::string(100'000, 'x'));
    EXPECT_EQ(INHttpGetToFile(http, "/large", local("page"), FileMode::None), ER_FILE_EXISTS);

    const OwnedHandle body = MMNewHandle(500);
    ASSERT_OK(INHttpDownloadToHandle(http, "echo?art=A 1&q=2%2C5", body));
    // The blank is escaped, the existing %2C is not escaped again, and the missing leading slash
    // is added. The handle shrinks from 500 bytes to the length of the answer.
    EXPECT_EQ(text_of(handle_bytes(body)), "GET /echo?art=A%201&q=2%2C5 HTTP/1.0|Microsoft Internet Explorer");
}

TEST_F(Internet, AFailedDownloadKeepsTheOldFile) {
    HttpConnection http;
    ASSERT_OK(INConnectHTTP(session, http, http_server));
    write_file("lists/prices", "old");
    const std::pair<const char*, ErrorCode> cases[] = {{"/dropped", ER_INTERNET_CONNECTION_LOST},
                                                       {"/moved-to-disk", ER_INTERNET_REFUSED},
                                                       {"/echo\r\nHost: other", ER_PARAM},
                                                       {"/absent", ER_INTERNET_REFUSED}};
    for (const auto& [object, error] : cases) {
        EXPECT_EQ(INHttpGetToFile(http, object, local("lists/prices"), FileMode::DeleteFirst), error) << object;
        EXPECT_EQ(read_file("lists/prices"), "old");
    }
    // The last reply belongs to the last case, so /absent must stay at the end of the table.
    EXPECT_EQ(INGetLastReply().code, 404);
    // One entry means that no partly written file was left beside the old one.
    EXPECT_EQ(std::ranges::distance(std::filesystem::directory_iterator("lists")), 1);
}

} // namespace
