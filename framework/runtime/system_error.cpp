/*
 * Turns errno values into the framework's own codes, and those codes into Italian sentences for
 * the user. The two switches meet only in the codes: ENOENT becomes ER_FILE_NOT_FOUND, which gives
 * "Il file non esiste.". Neither keeps state, and both accept any value: an unlisted errno becomes
 * ER_SYSTEM_FAILURE, an unlisted code an empty text.
 */
#include "framework/runtime/system_error.h"

#include "framework/runtime/windows_1252.h"

#include <cerrno>

ErrorCode error_from_errno(int number) {
    switch (number) {
        case ENOENT: return ER_FILE_NOT_FOUND;
        case ENOTDIR: return ER_FOLDER_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR: return ER_ACCESS_DENIED;
        case EROFS: return ER_READ_ONLY_MEDIUM;
        case EBUSY:
        case ETXTBSY:
        // On Linux EAGAIN is the same number as EWOULDBLOCK, so a case for it would not compile
        // there.
        case EWOULDBLOCK: return ER_FILE_IN_USE;
        case EEXIST: return ER_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ER_DISK_FULL;
        case EILSEQ: return ER_BAD_NAME;
        case ENAMETOOLONG: return ER_NAME_TOO_LONG;
        // 0 ends here too, so the number must come from a call that failed.
        default: return ER_SYSTEM_FAILURE;
    }
}

std::string_view system_error_text(ErrorCode code) {
    switch (code.value()) {
        case ER_FILE_NOT_FOUND.value(): return "Il file non esiste.";
        case ER_FOLDER_NOT_FOUND.value(): return "La cartella non esiste.";
        case ER_ACCESS_DENIED.value(): return "Accesso negato: controlla i permessi del file e della cartella.";
        // Texts with accented letters carry the _w suffix; the plain ASCII ones do without.
        case ER_READ_ONLY_MEDIUM.value(): return "Il disco è di sola lettura: scegli un'altra cartella."_w;
        case ER_SYSTEM_FAILURE.value(): return "Il sistema operativo non ha potuto eseguire l'operazione.";
        case ER_FILE_IN_USE.value(): return "Il file è in uso: chiudilo negli altri programmi e riprova."_w;
        case ER_END_OF_FILE.value(): return "Il file è finito prima del previsto."_w;
        case ER_FILE_EXISTS.value(): return "Esiste già un file con questo nome."_w;
        case ER_DISK_FULL.value(): return "Il disco è pieno: libera dello spazio e riprova."_w;
        case ER_BAD_NAME.value(): return "Il nome contiene caratteri non ammessi.";
        case ER_NAME_TOO_LONG.value(): return "Il nome o il percorso è troppo lungo."_w;
        default: return {};
    }
}
