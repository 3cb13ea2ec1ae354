// The variables that layouts' expressions read and write: the index variables, the page and grand totals, the texts,
// the record counter, the character spacing, and the fields of the layout's bands.
#include "app/print/print_job.h"
#include "app/print/print_manager_state.h"
#include "framework/runtime/fields/expression.h"
#include "framework/runtime/fields/field_value.h"

#include <algorithm>
#include <limits>

namespace {

inline constexpr std::size_t print_text_length = 150;

/// A variable of the job, by its name: `__P0`, `__G3`, `__S1`, `__RC`, `__CS`, `___A`.
class JobVariable {
public:
    JobVariable(PrintContext& job, FourCharCode name) {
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

/// The entry of the field, element or member that the path names. A number after a pair names one of its two amounts,
/// which the band also has as an array of its own (`VEVA[1]` is `~VEV[1]`).
ErrorCode find_entry(const PrintBand& band, const FieldPath& path, FormField& entry) {
    TRY(FVFindFieldPath(band.fields, path, entry));
    const std::span<const FieldKey> steps = path.steps();
    if (steps.size() != 2 || entry.count != 1 || !steps.front().is_code())
        return ok;
    const std::string code = code_to_text(steps.front().code());
    const FourCharCode halves = code_from_text("~" + code.substr(0, 3));
    FormField pair_halves;
    if (FVFindField(band.fields, halves, &pair_halves).failed() || pair_halves.count != 2 ||
        pair_halves.offset != entry.offset || pair_halves.size * 2 != entry.size)
        return ok;
    return FVFindFieldPath(band.fields, {halves, steps[1]}, entry);
}

bool has_index_variable(const FieldPath& path) {
    return std::ranges::any_of(path.steps(), [](FieldKey step) { return step.is_index_variable(); });
}

/// What one variable of a program stands for, found at its first use.
struct Binding {
    enum class Kind : std::uint8_t { Job, Field, FieldByPath, Missing };

    Kind kind = Kind::Missing;
    std::optional<JobVariable> variable;
    PrintBand* band = nullptr;
    /// A field's entry, when the path has no index variable; else found again at each use.
    FormField entry{};
    /// What the field of the entry is pushed as.
    FieldType pushed = FieldType::Integer;
    FieldPath path;
};

/// A decimal as a decimal, any other number as an integer, the rest as text.
FieldType pushed_kind(FieldType type) {
    return type == FieldType::Decimal ? FieldType::Decimal : is_numeric(type) ? FieldType::Integer : FieldType::Text;
}

} // namespace

/// The variables of a program as they were found in a job, by the place of each in the program. They hold while the
/// job, its layout and the band stay the same.
struct ProgramBindings {
    const PrintContext* job = nullptr;
    const PrintLayout* layout = nullptr;
    const PrintBand* band = nullptr;
    const PrintBand* bands = nullptr;
    std::size_t band_count = 0;
    /// By the place in the program: the binding's position from 1, or 0.
    std::vector<std::uint16_t> binding_at;
    std::vector<Binding> bindings;
};

namespace {

ProgramBindings& bindings_for(PrintContext& job, PrintBand& band, const PrintItem& item) {
    std::shared_ptr<ProgramBindings>& kept = item.bindings.bindings;
    const PrintBand* const bands = job.layout != nullptr ? job.layout->bands.data() : nullptr;
    const std::size_t band_count = job.layout != nullptr ? job.layout->bands.size() : 0;
    if (!kept || kept->job != &job || kept->layout != job.layout || kept->band != &band || kept->bands != bands ||
        kept->band_count != band_count || kept->binding_at.size() != item.program.size()) {
        kept = std::make_shared<ProgramBindings>();
        *kept = {.job = &job, .layout = job.layout, .band = &band, .bands = bands, .band_count = band_count};
        kept->binding_at.assign(item.program.size(), 0);
    }
    return *kept;
}

Binding bind(PrintContext& job, PrintBand& band, const ExpressionRequest& request) {
    Binding binding;
    if (request.path.empty()) {
        binding.kind = Binding::Kind::Job;
        binding.variable.emplace(job, request.name);
        return binding;
    }
    binding.band = band_named(job, band, request.name);
    if (binding.band == nullptr)
        return binding;
    binding.path = request.path;
    if (has_index_variable(request.path)) {
        binding.kind = Binding::Kind::FieldByPath;
        return binding;
    }
    if (find_entry(*binding.band, request.path, binding.entry).succeeded()) {
        binding.kind = Binding::Kind::Field;
        binding.pushed = pushed_kind(binding.entry.type);
    }
    return binding;
}

/// The binding of a variable met for the first time, kept for the next runs.
[[gnu::noinline]] const Binding& new_binding(PrintContext& job, PrintBand& band, ProgramBindings& bindings,
                                             const ExpressionRequest& request) {
    std::uint16_t* const place = request.at < bindings.binding_at.size() ? &bindings.binding_at[request.at] : nullptr;
    bindings.bindings.push_back(bind(job, band, request));
    if (place != nullptr && bindings.bindings.size() <= std::numeric_limits<std::uint16_t>::max())
        *place = static_cast<std::uint16_t>(bindings.bindings.size());
    return bindings.bindings.back();
}

const Binding& binding_of(PrintContext& job, PrintBand& band, ProgramBindings& bindings,
                          const ExpressionRequest& request) {
    if (request.at < bindings.binding_at.size()) [[likely]]
        if (const std::uint16_t place = bindings.binding_at.data()[request.at]; place != 0) [[likely]]
            return bindings.bindings.data()[place - 1];
    return new_binding(job, band, bindings, request);
}

/// The bytes of the entry's field in the band's record; false when it lies outside.
bool field_in_record(PrintBand& band, const FormField& entry, FieldRef& field) {
    const std::size_t offset = entry.offset;
    const std::size_t size = entry.size;
    ByteVector& record = band.record;
    if (offset + size > record.size())
        return false;
    field = {ByteSpan(record.data() + offset, size), entry.type};
    return true;
}

/// A field whose path has an index variable, found again.
[[gnu::noinline]] bool field_by_path(const Binding& binding, FieldRef& field) {
    FormField found;
    if (binding.kind != Binding::Kind::FieldByPath || find_entry(*binding.band, binding.path, found).failed())
        return false;
    return field_in_record(*binding.band, found, field);
}

/// The bytes of the field in its band's record; false when it lies outside, or the band has no such field.
bool field_of_binding(const Binding& binding, FieldRef& field) {
    if (binding.kind == Binding::Kind::Field) [[likely]]
        return field_in_record(*binding.band, binding.entry, field);
    return field_by_path(binding, field);
}

void push_binding(ExpressionMachine& machine, const Binding& binding) {
    if (binding.kind == Binding::Kind::Field) [[likely]] {
        const std::size_t offset = binding.entry.offset;
        const std::size_t size = binding.entry.size;
        const ByteVector& record = binding.band->record;
        if (offset + size > record.size())
            EXPushInteger(machine, 0);
        else
            EXPushField(machine, {ByteView(record.data() + offset, size), binding.entry.type.get()}, binding.pushed);
        return;
    }
    if (binding.kind == Binding::Kind::Job) {
        binding.variable->push(machine);
        return;
    }
    FieldRef field;
    if (!field_of_binding(binding, field)) {
        EXPushInteger(machine, 0);
        return;
    }
    EXPushField(machine, field, pushed_kind(field.type));
}

ErrorCode store_binding(ExpressionMachine& machine, const Binding& binding) {
    if (binding.kind == Binding::Kind::Job)
        return binding.variable->store(machine);
    FieldRef field;
    return field_of_binding(binding, field) ? EXStoreTopToField(machine, field) : ok;
}

} // namespace

ErrorCode PMRunExpression(PrintContext& job, PrintBand& band, const PrintItem& item) {
    // A replay shows what was printed; its expressions ran when the page was.
    if (job.has(JobFlag::ReplayCopy) || item.program.empty())
        return ok;
    struct Run {
        PrintContext& job;
        PrintBand& band;
        ProgramBindings& bindings;
        ErrorCode failure = ok;
    } run{job, band, bindings_for(job, band, item)};
    // One pointer, which the callback holds without allocating.
    const auto callback = [state = &run](ExpressionMachine& machine, const ExpressionRequest& request) {
        switch (request.selector) {
            case ExpressionRequest::Selector::PushVariable:
                push_binding(machine, binding_of(state->job, state->band, state->bindings, request));
                return;
            case ExpressionRequest::Selector::StoreVariable: {
                const ErrorCode stored =
                    store_binding(machine, binding_of(state->job, state->band, state->bindings, request));
                if (stored.failed() && state->failure.succeeded())
                    state->failure = stored;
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
    return run.failure;
}
