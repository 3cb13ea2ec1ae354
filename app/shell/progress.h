// How long operations show their progress: a window that asks to start and can be cancelled, or a plain box.
#pragma once

#include <memory>
#include <string_view>

class DialogObject;

/// Bars have at most this many positions; larger totals are divided.
inline constexpr int largest_bar = 32000;
constexpr int progress_divisor(int total) { return total / largest_bar + 1; }

/// Asks the user to start or cancel, then shows the bar, two messages and a code, and can be cancelled while it
/// runs. The menus are disabled while it lives.
class ProgressWindow {
public:
    ProgressWindow();
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    /// True when the user chose "Continua"; after "Annulla" the window has gone.
    bool start(std::string_view message, int total);
    void step(int n);
    /// Moves the bar from n to the end in a few steps.
    void finish(int n);
    void set_total(int total);
    void set_message(std::string_view text);
    /// Also before start(), so that the window shows it while it asks.
    void set_second_message(std::string_view text);
    void set_code_text(std::string_view text);
    bool is_cancelled() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

/// A box with a message and a bar, for procedures that do not ask first. Only a cancellable one hears Esc.
class ProgressBox {
public:
    enum class Cancel { No, ByEscape };
    /// What it lets through as it opens: every pending event, or only the mouse and the keys.
    enum class Opening { AllEvents, InputOnly };

    ProgressBox(std::string_view text, int total, Cancel cancel = Cancel::No, Opening opening = Opening::AllEvents);
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    void step(int n);
    void set_total(int total);
    void set_text(std::string_view text);
    bool is_cancelled() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

/// While a database transaction is open, input reaches only the progress windows and the program's message and error
/// boxes, and nothing idles: nobody's work may join the procedure and be rolled back with it.
void hold_input_during_transactions();

class ProcedureTable;
void add_progress_procedures(ProcedureTable& procedures);
