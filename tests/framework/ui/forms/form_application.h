// Small stand-ins for what the application's shell gives forms: the lists of drop-downs, the reports, the coded
// fields and the lookups of check programs.
#pragma once

#include "framework/runtime/fields/field_value.h"
#include "framework/ui/forms/form_view.h"

#include <algorithm>
#include <utility>

/// What the application's shell will do: the lists of drop-downs, the reports, and the coded fields.
class FormApplication {
public:
    FormApplication() {
        FMInit([this](FormView& view, FormSelector selector, Arg a, Arg b) { return answer(view, selector, a, b); },
               [this](ExpressionMachine& machine, const ExpressionRequest& request, const CheckContext& context) {
                   lookup(machine, request, context);
               });
        previous_ = set_coded_field_procedures({
            .to_text = [](ConstFieldRef value, std::span<char> text, FieldFormat format) -> ErrorCode {
                // A pair shows its first amount; a coded text itself.
                const std::string shown =
                    value.type == FieldType::CodedNumber
                        ? FVValueToText({value.bytes.first(8), FieldType::Decimal},
                                        FieldFormat::from_word(format.word() & 0xFFFF).with_decimals(2))
                        : std::string(text_of(value.bytes));
                std::ranges::fill(text, ' ');
                std::ranges::copy(shown.substr(0, text.size()), text.begin());
                return ErrorCode(static_cast<std::int32_t>(std::min(shown.size(), text.size())));
            },
            .parse = [](FieldRef value, std::span<char> text, FieldFormat format) -> ErrorCode {
                if (value.type != FieldType::CodedNumber) {
                    std::ranges::fill(value.bytes, std::uint8_t{' '});
                    std::ranges::copy(bytes_of(std::string_view(text.data(), text.size()))
                                          .first(std::min(text.size(), value.bytes.size())),
                                      value.bytes.begin());
                    return ok;
                }
                TRY(FVParseText({value.bytes.first(8), FieldType::Decimal}, text,
                                FieldFormat::from_word(format.word() & 0xFFFF).with_decimals(2)));
                std::ranges::copy(value.bytes.first(8), value.bytes.begin() + 8);
                return ok;
            },
        });
    }
    ~FormApplication() {
        FMExit();
        set_coded_field_procedures(previous_);
    }

    /// The codes reported since the last call.
    std::vector<std::int32_t> take_reports() { return std::exchange(reports_, {}); }
    /// The notices of slots with help texts or lookups since the last call: "35", "36".
    std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }
    /// The keys that `indb` finds.
    std::vector<std::string> existing_keys;
    /// The field that takes Control with "D", as a code field does for its lookup; the keys that it took.
    FourCharCode lookup_field = FourCharCode::None;
    std::vector<std::string> lookups;

private:
    std::int32_t answer(FormView& view, FormSelector selector, Arg a, Arg b) {
        switch (selector) {
            case FormSelector::Notify: notices_.push_back(std::to_string(a.integer())); return 0;
            case FormSelector::Report: reports_.push_back(a.integer()); return 1;
            case FormSelector::CommandKey: {
                const int field = view.current_field();
                if (a.integer() != 'D' || field == 0 ||
                    view.def().fields[(field - 1) % view.fields_per_row()].id.get() != lookup_field)
                    return 0;
                lookups.push_back(code_to_text(lookup_field));
                return 1;
            }
            case FormSelector::ListEntries:
                // The list whose place in the pool a drop-down of the form carries.
                for (int column = 0; column < view.fields_per_row(); ++column)
                    if (view.def().formats[column].pool_offset() == a.integer() && a.integer() != 0)
                        b.get<std::vector<std::string>>() = {"Sede", "Deposito nord", "Deposito sud"};
                return 1;
            default: return 0;
        }
    }

    void lookup(ExpressionMachine& machine, const ExpressionRequest& request, const CheckContext& context) {
        if (request.selector == ExpressionRequest::Selector::PushItem && request.name == checked_value_item) {
            EXPushField(machine, context.value, is_numeric(context.value.type) ? FieldType::Decimal : FieldType::Text);
        } else if (request.selector == ExpressionRequest::Selector::CallFunction) {
            std::string key(text_of(context.value.bytes));
            key.erase(key.find_last_not_of(' ') + 1);
            EXDropCounted(machine);
            EXPushInteger(machine, std::ranges::count(existing_keys, key));
        }
    }

    CodedFieldProcedures previous_;
    std::vector<std::int32_t> reports_;
    std::vector<std::string> notices_;
};
