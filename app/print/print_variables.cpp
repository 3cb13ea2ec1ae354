// The variables that layouts' expressions read and write: the index variables, the page and grand totals, the texts,
// the record counter, the character spacing, and the fields of the layout's bands.
#include "app/print/print_job.h"
#include "app/print/print_manager_state.h"
#include "framework/runtime/fields/expression.h"
#include "framework/runtime/fields/field_value.h"

namespace {

inline constexpr std::size_t print_text_length = 150;

/// A variable of the job, by its name: `__P0`, `__G3`, `__S1`, `__RC`, `__CS`, `___A`.
class JobVariable {
public:
    JobVariable(PrintContext& job, FourCharCode name) : job_(job) {
        const std::string text = code_to_text(name);
        if (!text.starts_with("__"))
            return;
        const char kind = text[2];
        const char which = text[3];
        const bool digit = which >= '0' && which <= '9';
        if (kind == 'P' && digit)
            total_ = &job.variables.page_totals[which - '0'];
        else if (kind == 'G' && digit)
            total_ = &job.variables.grand_totals[which - '0'];
        else if (kind == 'S' && which >= '0' && which <= '3')
            text_ = &job.variables.texts[which - '0'];
        else if (text == "__RC")
            integer_ = &job.variables.record_counter;
        else if (text == "__CS")
            integer_ = &job.variables.character_spacing;
        else if (kind == '_' && which >= 'A' && which <= 'H')
            index_ = static_cast<IndexVariable>(which);
    }

    void push(ExpressionMachine& machine) const {
        if (total_ != nullptr) {
            EXPushField(machine, {bytes_of(*total_), FieldType::Decimal}, FieldType::Decimal);
        } else if (text_ != nullptr) {
            EXPush(machine, ExpressionValue(std::string_view(*text_)));
        } else if (integer_ != nullptr) {
            EXPushInteger(machine, *integer_);
        } else if (index_) {
            EXPushInteger(machine, FVGetIndexVariable(*index_));
        } else {
            EXPushInteger(machine, 0);
        }
    }

    ErrorCode store(ExpressionMachine& machine) const {
        if (total_ != nullptr)
            return EXStoreTopToField(machine, {writable_bytes_of(*total_), FieldType::Decimal});
        if (text_ != nullptr) {
            std::array<char, print_text_length> room;
            TRY(EXStoreTopToField(
                machine, {ByteSpan(reinterpret_cast<std::uint8_t*>(room.data()), room.size()), FieldType::Text}));
            const std::string_view stored(room.data(), room.size());
            *text_ = std::string(stored.substr(0, stored.find_last_not_of(' ') + 1));
            return ok;
        }
        std::int32_t value = 0;
        if (integer_ == nullptr && !index_)
            return ok;
        TRY(EXStoreTopToField(machine, field_of(value)));
        if (integer_ != nullptr)
            *integer_ = value;
        else
            FVSetIndexVariable(*index_, value);
        return ok;
    }

private:
    PrintContext& job_;
    Amount* total_ = nullptr;
    std::string* text_ = nullptr;
    std::int32_t* integer_ = nullptr;
    std::optional<IndexVariable> index_;
};

/// The band a field names: the one being printed, or another of the layout by its code.
PrintBand* band_named(PrintContext& job, PrintBand& current, FourCharCode name) {
    if (name == FourCharCode::None)
        return &current;
    return job.layout != nullptr ? job.layout->find_band(name) : nullptr;
}

void push_field(ExpressionMachine& machine, PrintBand* band, const FieldPath& path) {
    ConstFieldRef field;
    if (band == nullptr || FVFieldRefPath(field, band->descriptor(), path).failed()) {
        EXPushInteger(machine, 0);
        return;
    }
    const FieldType kind = field.type == FieldType::Decimal ? FieldType::Decimal
                           : is_numeric(field.type)         ? FieldType::Integer
                                                            : FieldType::Text;
    EXPushField(machine, field, kind);
}

ErrorCode store_field(ExpressionMachine& machine, PrintBand* band, const FieldPath& path) {
    FieldRef field;
    if (band == nullptr || FVFieldRefPath(field, band->descriptor(), path).failed())
        return ok;
    return EXStoreTopToField(machine, field);
}

} // namespace

ErrorCode PMRunExpression(PrintContext& job, PrintBand& band, const PrintItem& item) {
    // A replay shows what was printed; its expressions ran when the page was.
    if (job.has(JobFlag::ReplayCopy) || item.program.empty())
        return ok;
    ErrorCode failure = ok;
    const auto callback = [&](ExpressionMachine& machine, const ExpressionRequest& request) {
        switch (request.selector) {
            case ExpressionRequest::Selector::PushVariable:
                if (request.path.empty())
                    JobVariable(job, request.name).push(machine);
                else
                    push_field(machine, band_named(job, band, request.name), request.path);
                return;
            case ExpressionRequest::Selector::StoreVariable: {
                const ErrorCode stored = request.path.empty()
                                             ? JobVariable(job, request.name).store(machine)
                                             : store_field(machine, band_named(job, band, request.name), request.path);
                if (stored.failed() && failure.succeeded())
                    failure = stored;
                return;
            }
            case ExpressionRequest::Selector::CallFunction:
                EXDropCounted(machine);
                EXPushInteger(machine, 0);
                return;
            case ExpressionRequest::Selector::PushItem: EXPushInteger(machine, 0); return;
        }
    };
    TRY(EXRunProgram(item.program, nullptr, callback));
    return failure;
}
