#include "tools/rescomp/dictionary.h"

#include "framework/runtime/resources/query_list.h"
#include "tools/source/output.h"

#include <unistd.h>

#include <filesystem>

namespace rescomp {

namespace {

constexpr int info_directory_id = 2;
constexpr int cards_id = 1;

std::string describe(FourCharCode type, ResourceId id) {
    return code_to_text(type) + " " + (id.is_code() ? code_to_text(id.code()) : std::to_string(id.value()));
}

/// The framework writes resource files only to disk.
class ScratchFile {
public:
    ScratchFile() : path_((std::filesystem::temp_directory_path() / "dictionary-XXXXXX").string()) {
        const int descriptor = mkstemp(path_.data());
        if (descriptor < 0)
            source::fail({path_}, "cannot be created");
        close(descriptor);
    }
    ScratchFile(const ScratchFile&) = delete;
    ~ScratchFile() { unlink(path_.c_str()); }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

void Dictionary::add(FourCharCode type, ResourceId id, ByteVector bytes, const source::Location& where) {
    add_entry(type, id, {std::move(bytes), where});
}

void Dictionary::add_node(FourCharCode type, ResourceId id, ByteVector bytes, const source::Location& where) {
    add_entry(type, id, {std::move(bytes), where, true});
}

void Dictionary::add_entry(FourCharCode type, ResourceId id, const Entry& entry) {
    if (is_reserved_type(type))
        source::fail(entry.where, "the type " + code_to_text(type) + " belongs to the file format");
    const Entry& first = resources_.try_emplace({type, id.value()}, entry).first->second;
    if (first.bytes != entry.bytes || first.is_node != entry.is_node)
        source::fail_clash(entry.where, describe(type, id) + " is declared twice, differently", first.where);
}

void Dictionary::add_card(const std::string& path, ByteVector value, const source::Location& where) {
    const Entry& first = cards_.try_emplace(path, Entry{value, where}).first->second;
    if (first.bytes != value)
        source::fail_clash(where,
                           "a field code has one title and one format in all records, but " + path +
                               " has two; make them equal, or leave one without a title",
                           first.where);
}

ErrorCode Dictionary::write_tree(ResFile& file) const {
    SDTree tree;
    TRY(SDOpenRoot(tree));
    const int info = TRY_VALUE(SDNewDirectory(tree, info_directory_id, root_node, "Info"));
    const int cards =
        TRY_VALUE(SDNewQueryList(tree, cards_id, info, "CardDesc", 0, QueryEncoding::String, QueryEncoding::Length16));
    for (const auto& [path, card] : cards_)
        TRY(SDQueryAdd(tree, cards, bytes_of(std::string_view(path)), card.bytes));
    for (const auto& [name, entry] : resources_)
        if (const auto [type, id] = name; entry.is_node)
            TRY(SDNewDataNode(tree, type, id, root_node, describe(type, id), entry.bytes));
    return SDSaveToResFile(tree, file, SDSave::Compact);
}

ErrorCode Dictionary::write(const std::string& path) const {
    const FileSpec spec = spec_from_native_path(path);
    ResFile file;
    TRY(RFCreate(spec, ResCreate::Replace));
    TRY(RFOpenFile(file, spec, ResOpen::ReadWrite));
    for (const auto& [name, entry] : resources_)
        if (const auto [type, id] = name; !entry.is_node)
            TRY(RFAddResource(file, type, id, entry.bytes));
    TRY(write_tree(file));
    return RFCloseFile(file);
}

std::string Dictionary::file_content() const {
    const ScratchFile file;
    if (const ErrorCode result = write(file.path()); result.failed())
        source::fail({file.path()}, "the dictionary cannot be written: error " + std::to_string(result.value()));
    return source::read_file(file.path(), {file.path()});
}

} // namespace rescomp
