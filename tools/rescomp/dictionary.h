// Collects the resources of the data dictionary.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/four_char_code.h"
#include "tools/source/source.h"

#include <map>

namespace rescomp {

/// Adding a thing twice is accepted when both are equal, and a fault that names both places when not.
/// An id is a number or the `code_value` of a code.
class Dictionary {
public:
    void add(FourCharCode type, std::uint32_t id, ByteVector bytes, const source::Location& where);

    /// A data node of the dictionary's tree, such as a picture.
    void add_node(FourCharCode type, std::uint32_t id, ByteVector bytes, const source::Location& where);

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

    void add_entry(FourCharCode type, std::uint32_t id, Entry entry);

    std::map<std::pair<FourCharCode, std::uint32_t>, Entry> resources_;
    std::map<std::string, Entry> cards_;
};

/// Appends a stored value: `append(bytes, Int16(3))`.
template <PlainBytes T>
void append(ByteVector& bytes, const T& value) {
    const ByteView added = bytes_of(value);
    bytes.insert(bytes.end(), added.begin(), added.end());
}

} // namespace rescomp
