// A flag raised for as long as a scope runs and lowered when it ends, however it ends: a "busy" mark that a second
// entry (from a box's wait, say) reads.
#pragma once

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};
