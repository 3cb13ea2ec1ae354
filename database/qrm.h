// The database calls on plain bytes, for code that serves any archive. docs/database.md has their contract.
#pragma once

#include "database/client_records.h"
#include "database/errors.h"
#include "database/request_block.h"
#include "database/types.h"
#include "framework/runtime/fields/key_entry.h"

#include <functional>

class GrowBuffer;
struct CommonData;
struct CompanyFixedData;
struct SystemStatus;

// The client

enum class ClientNotice {
    OpenProgress = 0, ///< a is the total
    StepProgress = 1, ///< a is how much is done
    CloseProgress = 2,
    ShowError = 13,   ///< a is the code, b its context; last_error_text has the reason
    OpenWorkBox = 14, ///< a box of its own for work that asks nothing, such as loading a template; b is the total
    StepWorkBox = 15, ///< b is how much is done
    CloseWorkBox = 16,
    ClientListChanged = 18
};

/// The sub-code of the progress notices while a database is brought up to date.
inline constexpr int migration_progress = 0x203;

using ClientCallback =
    std::function<std::int32_t(ClientNotice notice, int sub_code, std::int32_t a, std::int32_t b, std::int32_t c)>;

struct LoginReply {
    int client_id = 0;
};

enum class UserNames { Needed = 1, NotNeeded = 2 };

std::int32_t QRMClientGetLibVersion();
std::string_view QRMClientGetLibVersionCString();
/// Makes a db::Connection, which lasts until QRMClientEnd, if the process has none.
ErrorCode QRMClientInit(ClientCallback callback);
ErrorCode QRMClientSetConfPGM(ByteView configuration);
ErrorCode QRMClientStart(int mode, std::uint32_t product_code, int options);
void QRMClientIdle();
void QRMClientEnd();

/// Returns how many entries it has filled.
ErrorCode QRMGetServerList(std::span<ServerEntry> list);
ErrorCode QRMSetServer(const ServerEntry& entry);
ErrorCode set_server_file(std::string_view native_path);
ErrorCode QRMInternalLogin(std::uint32_t product_code, std::uint32_t client_code, std::uint32_t client_constant,
                           LoginReply& reply);
void QRMLogout();

/// Needed when the database cannot say.
UserNames QRMNeedsUserName();
ErrorCode QRMSetTBPUMode(bool user_names);
ErrorCode QRMAuthenticateUser(std::string_view name, std::string_view password, RecordId& user);
/// A blank text removes the password.
ErrorCode set_password(RecordId user, std::string_view text);
bool has_password(RecordId user);

/// The other workstations are told the user's name, when given, in place of the system account's.
ErrorCode QRMClientSetUserID(RecordId user, std::string_view name = {});
ErrorCode QRMClientSetCurrentAzienda(int company);
ErrorCode QRMClientSetREF(Warehouse warehouse);

// The blocks that the session keeps copies of

ErrorCode QRMUpdate_Local_Systatus(SystemStatus& status);
ErrorCode QRMUpdate_Local_CoFix(CompanyFixedData& fixed_data);
ErrorCode QRMUpdate_Local_CmmnData(CommonData& common);
/// Both store only the fields changed since the copy was handed out, and then refresh it.
ErrorCode QRMWrite_Systatus(SystemStatus& status);
ErrorCode QRMWrite_CmmnData(CommonData& common);

enum class AutomaticCode { Customers = 0, Articles = -1 };

/// Raises the last automatic number to at least `number`, and returns it.
ErrorCode QRMUpdateULXX(std::int32_t number, AutomaticCode which);
ErrorCode QRMSetCommonFlag(std::uint16_t bit);
ErrorCode QRMClearCommonFlag(std::uint16_t bit);

// By key

ErrorCode QRMGetRecordFromKey(FourCharCode archive, int key_number, ByteView key, ByteSpan record);
ErrorCode QRMGetArchFromKey(FourCharCode archive, int key_number, ByteView key, ByteSpan record);
ErrorCode QRMDBDecode(FourCharCode archive, int key_number, ByteView key, ByteSpan record);
ErrorCode QRMGetRecDataFromKey(FourCharCode archive, int key_number, ByteView key, ByteSpan record, RecordId& id);
ErrorCode QRMGetArchDataFromKey(FourCharCode archive, int key_number, ByteView key, ByteSpan record, RecordId& id);
ErrorCode QRMGetArchFromREFKey(FourCharCode archive, int key_number, ByteView key, Warehouse warehouse,
                               ByteSpan record);
ErrorCode QRMGetArchDataFromREFKey(FourCharCode archive, int key_number, ByteView key, Warehouse warehouse,
                                   ByteSpan record, RecordId& id);
bool QRMKeyExists(FourCharCode archive, int key_number, ByteView key);
ErrorCode QRMKey2RecID(FourCharCode archive, int key_number, ByteView key);
bool QRMKey2RecSpec(FourCharCode archive, int key_number, ByteView key, RecordSpec& spec);
bool QRMKeyLocateRecSpec(FourCharCode archive, int key_number, ByteView key, RecordSpec& spec);

enum class PartialMatch { Contains = 0, Prefix = 1 };

/// Both replace the list and return its length.
ErrorCode QRMFindPartialKeys(FourCharCode archive, int key_number, ByteView key, PartialMatch match,
                             std::vector<RecordSpec>& list, RecordSpec* first = nullptr);
ErrorCode QRMFindFromSD(FourCharCode archive, ByteView packed_conditions, std::vector<RecordSpec>& list,
                        RecordSpec* first = nullptr);

// By id

ErrorCode QRMGetRecordFromRecID(FourCharCode archive, RecordId id, ByteSpan record);
ErrorCode QRMGetArchFromRecID(FourCharCode archive, RecordId id, ByteSpan record);
ErrorCode QRMGetArchFromREFRecID(FourCharCode archive, RecordId id, ByteSpan record, Warehouse warehouse);
ErrorCode QRMGetNthDetail(FourCharCode row_archive, RecordId master, int n, ByteSpan row);

/// Raw writes: id 0 appends, and the id is returned. Only the Arch forms write the company part.
ErrorCode QRMPutRecordFromRecID(FourCharCode archive, RecordId id, ByteView record);
ErrorCode QRMPutArchFromRecID(FourCharCode archive, RecordId id, ByteView record);
ErrorCode QRMPutArchFromREFRecID(FourCharCode archive, RecordId id, ByteView record, Warehouse warehouse);
ErrorCode QRMKillArchFromRecID(FourCharCode archive, RecordId id);

/// Both answer ok, record_in_use or a refusal. A record in use is marked instead of being deleted.
ErrorCode QRMAskDelete(FourCharCode archive, RecordId id);
ErrorCode QRMDeleteArc(FourCharCode archive, RecordId id);
/// Clears that mark.
ErrorCode QRMKillDeleting(FourCharCode archive, RecordId id);

// Lists

enum class KeyMode { Nth = 14, Next = 17, First = 44 };
enum class DataMode { Next = 26, Nth = 27 };

/// Returns the length too. For each key: its number, its count of segments, and each one's ValueKind and size; a byte
/// each.
ErrorCode QRMGetKeyInfo(FourCharCode archive, ByteSpan description, int& length);
ErrorCode QRMGetKey(FourCharCode archive, int key_number, KeyMode mode, int position, FIKeyEntry& entry);
ErrorCode QRMGetData(FourCharCode archive, int key_number, DataMode mode, int position, FIKeyEntry& entry,
                     ByteSpan record);
/// Returns how many slots it has filled.
ErrorCode QRMGetCache(FourCharCode archive, int key_number, int first, FIKeyEntry& last, ByteSpan slots, int slot_size,
                      int slot_count);

// Scans

using QRMScanHandle = std::int32_t;

ErrorCode QRMScanOpen(FourCharCode archive, int key_number);
ErrorCode QRMScanArchOpen(FourCharCode archive, int key_number);
ErrorCode QRMScanArchOpenREF(FourCharCode archive, int key_number, Warehouse warehouse);
ErrorCode QRMScanLocate(FourCharCode archive, QRMScanHandle scan, ByteView key, ByteSpan record);
ErrorCode QRMScanArchLocate(FourCharCode archive, QRMScanHandle scan, ByteView key, ByteSpan record);
ErrorCode QRMScanLocateKey(FourCharCode archive, QRMScanHandle scan, ByteView key, ByteSpan record, FIKeyEntry& entry);
ErrorCode QRMScanNext(FourCharCode archive, QRMScanHandle scan, ByteSpan record);
ErrorCode QRMScanArchNext(FourCharCode archive, QRMScanHandle scan, ByteSpan record);
ErrorCode QRMScanNextKey(FourCharCode archive, QRMScanHandle scan, ByteSpan record, FIKeyEntry& entry);
ErrorCode QRMScanArchNextKey(FourCharCode archive, QRMScanHandle scan, ByteSpan record, FIKeyEntry& entry);
ErrorCode QRMScanClose(QRMScanHandle scan);

// Locks and notes

ErrorCode QRMLock(FourCharCode archive, RecordId id);
ErrorCode QRMLockEx(FourCharCode archive, RecordId id, int& holder);
ErrorCode QRMUnlock(FourCharCode archive, RecordId id);

ErrorCode QRMRead_Notes2(FourCharCode archive, ByteView key, GrowBuffer& notes);
/// Returns 1 when the record now has notes. With id 0 they wait for the archive's next insert. Notes are kept by id:
/// the key, the number and the options are not used.
ErrorCode QRMWrite_Notes(FourCharCode archive, RecordId id, ByteView key, std::int32_t number, int options,
                         const GrowBuffer& notes);

// Journals. Entries outlive a rollback and never make their caller wait or fail.

void QRMAdd2Journal(FourCharCode event, std::uint32_t code, std::int32_t first = 0, std::int32_t second = 0,
                    std::int32_t third = 0, std::string_view text = {});
/// The bits of an entry's code that mark the start and the end of a long run, a definitive run and one that generates
/// entries, beside what the run adds of its own.
inline constexpr std::uint32_t journal_start = 0x10000000;
inline constexpr std::uint32_t journal_end = 0x20000000;
inline constexpr std::uint32_t journal_definitive = 0x08000000;
inline constexpr std::uint32_t journal_generation = 0x04000000;
void QRMAdd_Internal_Err(FourCharCode tag, ErrorCode error, std::int32_t number, std::string_view text = {});
ErrorCode QRMDelAdminJourn();
/// Clears the first `printed` entries, those a listing has shown, and keeps those recorded since.
ErrorCode QRMDelAdminJourn(std::int32_t printed);
ErrorCode QRMGetDBStatus(FourCharCode archive, int options, std::int32_t& count);
void QRMSetJournalMode(bool record_events);
void QRMSetAutoExpMode(bool tell_listener);

// The other clients

inline constexpr int all_clients = -1;

enum class ClientLookup { ByPosition = 0, ById = 1 };

void QRMDeclareClientState(FourCharCode procedure);
/// The caller included; 0 when it is logged out. Two when the database cannot say, so that nobody thinks to be alone.
int QRMClientNum();
ErrorCode QRMClientDataFromNum(ClientSessionRecord& record, int number, ClientLookup by);
ErrorCode QRMSendMessage(std::string_view text, int client);
ErrorCode QRMRemoveClient(int client);
/// The reply's lines each end with a zero byte.
ErrorCode QRMClientEXECMD(std::string_view command, GrowBuffer& reply);
