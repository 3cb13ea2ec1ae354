// Collects the resources of the data dictionary.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/resources/resource_id.h"
#include "tools/source/source.h"

#include <map>

class ResFile;

namespace rescomp {

/// Adding a thing twice is accepted when both are equal, and a fault that names both places when not.
class Dictionary {
public:
    void add(FourCharCode type, ResourceId id, ByteVector bytes, const source::Location& where);

    /// A data node of the dictionary's tree, such as a picture.
    void add_node(FourCharCode type, ResourceId id, ByteVector bytes, const source::Location& where);

    /// A pair of the list `/Info/CardDesc`.
    void add_card(const std::string& path, ByteVector value, const source::Location& where);

    /// The resource file.
    std::string file_content() const;

private:
    struct Entry {
        ByteVector bytes;
        source::Location where;
        bool is_node = false;
    };

    void add_entry(FourCharCode type, ResourceId id, const Entry& entry);
    ErrorCode write_tree(ResFile& file) const;
    ErrorCode write(const std::string& path) const;

    std::map<std::pair<FourCharCode, std::int32_t>, Entry> resources_;
    std::map<std::string, Entry> cards_;
};

/// Appends the characters, with no terminator.
inline void append_text(ByteVector& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

/// Appends a stored value: `append(bytes, Int16(3))`.
template <PlainBytes T>
void append(ByteVector& bytes, const T& value) {
    append_text(bytes, text_of(bytes_of(value)));
}

} // namespace rescomp
