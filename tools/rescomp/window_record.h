// The data record of a window: where each value lies, and the struct that is generated for it.
#pragma once

#include "tools/source/line_reader.h"
#include "tools/source/output.h"

namespace rescomp {

/// A code as a name in C++: `SORT` gives `sort`, `AUTO` gives `auto_`, `1001` gives `n1001`.
std::string name_from_code(FourCharCode code);

class WindowRecord {
public:
    struct Value {
        source::Location where;
        std::string name;
        std::string type;
        int size = 0;
        std::optional<int> offset; ///< from the start only when it is pinned
    };

    /// Gives a number for place_of.
    int add(Value value);
    /// Takes `@offset` and `as=name` from an item's line.
    int add_for_item(source::LineReader& line, FourCharCode code, std::string type, int size);
    /// `value NAME TYPE [@offset]`, after the keyword.
    void read_value(source::LineReader& line);

    /// A value that is not pinned takes the first room after the value before it.
    void place(std::optional<int> given_size, const source::Location& where);

    int size() const { return size_; }
    /// A DataPlace in C++.
    std::string place_of(int value) const;
    void write_struct(const std::string& name, source::CppFile& header) const;

private:
    const Value* occupant(int offset, int size, const Value& except) const;

    std::vector<Value> values_;
    int size_ = 0;
};

} // namespace rescomp
