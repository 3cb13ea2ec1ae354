// One object of each type, made on first use and kept for as long as their holder: what the program's registry and
// its run-long state are made of.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

class TypedParts {
public:
    TypedParts() = default;
    TypedParts(const TypedParts&) = delete;
    TypedParts& operator=(const TypedParts&) = delete;

    /// The part of one kind, empty at first.
    template <class Part>
    Part& part() {
        std::shared_ptr<void>& slot = parts_[std::type_index(typeid(Part))];
        if (!slot)
            slot = std::make_shared<Part>();
        return *static_cast<Part*>(slot.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> parts_;
};
