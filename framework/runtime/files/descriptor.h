// A file descriptor of the system that closes itself.
#pragma once

#include "framework/runtime/error.h"

#include <utility>

// Owns one descriptor number, with -1 for none, and closes it when destroyed.
class Descriptor {
public:
    explicit Descriptor(int number = -1) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    // Swaps, so the number held before is closed when `other` is destroyed.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(number_, other.number_);
        return *this;
    }
    ~Descriptor() { static_cast<void>(close()); }

    int get() const { return number_; }
    bool is_open() const { return number_ >= 0; }
    ErrorCode close();

private:
    int number_;
};
