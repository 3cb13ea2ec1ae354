// Interim: the allocation of journal rows until its own files replace this one.
#include "app/ledger/cost_centres/allocation.h"

AllocationKind account_allocation_kind(const Text<10>&) { return AllocationKind::None; }
ErrorCode allocate_to_cost_centres(AllocationList&, const AllocationRequest&, const ReplaceAllocationQuestion&) {
    return ok;
}
void fill_dbmc_head_from_entry(DBMCRecord&, ConstRecordDescriptor, std::int32_t, std::int32_t, EntryType) {}
void append_dbrb_from_allocation(CostMovementDraft&, ConstRecordDescriptor, const AllocationEntry&, std::int32_t, int,
                                 EntryType, int, CausalType) {}
ErrorCode write_cost_movement(const CostMovementDraft&, bool, std::int32_t) { return ok; }
