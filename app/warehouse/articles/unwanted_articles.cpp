// The unwanted articles' record window: one form, whose code no other unwanted article may have. The same code may
// be an article of the warehouse: the two archives are apart.
#include "resources/warehouse/unwanted_articles.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "database/database.h"
#include "records/warehouse/dbmi.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/warehouse/messages.h"

namespace {

constexpr FourCharCode unwanted_articles = "DBMI"_cc;

ErrorCode check_unwanted_code(const FieldCall& call, const UnwantedArticleForm& form) {
    const Text<16> code = committed(call, form.mgcd);
    if (get_record_state(unwanted_articles) == record_state::stored || code.is_blank())
        return ok;
    return TRY_VALUE(db::exists(UnwantedArticleKey::by_code, code)) ? msg::code_exists : ok;
}

ErrorCode dbmi_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, unwanted_articles))
        return *common;
    const UnwantedArticleForm* form = call.form<UnwantedArticleForm>();
    if (!form || call.code != "MGCD"_cc)
        return ok;
    return check_unwanted_code(call, *form);
}

/// The code is typed only while the article is new; its notes go by the code, the form's first 16 characters.
class UnwantedArticleWindows : public CodedArchiveSelectors {
public:
    UnwantedArticleWindows()
        : CodedArchiveSelectors({.copy_window = "KOMI"_cc,
                                 .code_field = "MGCD"_cc,
                                 .notes_key_length = 16,
                                 .field_proc = dbmi_field_proc}) {}

    ErrorCode collect(ArchiveDesc& archive) override {
        return archive.record_of<DBMIRecord>().code.is_blank() ? msg::code_missing : ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/warehouse/unwanted_articles.res, and called when the warehouse
/// registers.
void register_unwanted_articles() {
    declare_archive_windows(archive_declaration(declared::archive(unwanted_articles)),
                            std::make_shared<UnwantedArticleWindows>());
}
