/*
 * Two recursive walks go down a tree from its root page, and each keeps a set of the pages it has
 * met, so that a link back into the tree cannot lead it round for ever. The free walk releases
 * pages on its way back up. The check walk reads a raw page, tests it, then visits the children
 * and hands their totals up to the parent, where the counts are compared or, in a recount,
 * rewritten. Problems travel up as positive results and also gather as bits in the report.
 */
#include "framework/storage/tree_walks.h"

#include "framework/storage/node.h"

#include <unordered_set>

namespace {

using namespace fi;
using fi::node::Node;

// Each value is one bit, so that a walk that goes on can report several at once: WrongKind with
// BadUsed gives 5.
enum Problem : std::int32_t { WrongKind = 1, BadOffset = 2, BadUsed = 4, BadEntry = 8, BadCount = 16 };

struct FreeWalk {
    FIStore& store;
    FITree tree;
    FIWalkReport* report;
    std::unordered_set<std::uint32_t> seen;

    ErrorCode free(std::uint32_t page, int level) {
        // A page met a second time counts as damaged. It is thus not released twice, and links
        // that form a circle end here.
        if (!seen.insert(page).second)
            return damaged();
        Node node;
        if (node::load(tree, page, level, node).failed())
            return damaged();
        // A node with 3 entries has 4 children, 0 to 3, hence the `<=` in the loop.
        if (!node.leaf())
            for (std::size_t child = 0; child <= node.entries.size(); ++child)
                TRY(free(node::child_page(node, child), level + 1));
        return FIReleasePage(store, level == 0 ? tree.desc.root : page);
    }

    // Answers ok, so that the TRY in the parent goes on to the next child and the parent itself is
    // still released.
    ErrorCode damaged() {
        if (report)
            ++report->damaged;
        return ok;
    }
};

struct CheckWalk {
    FIStore& store;
    FITree tree;
    WalkFlags flags;
    FIWalkReport& report;
    bool counted;
    bool recount;
    std::unordered_set<std::uint32_t> seen;

    ErrorCode problem(std::int32_t number) {
        report.problems |= static_cast<std::uint32_t>(number);
        return number;
    }

    /// Stops at the first problem, unless told to go on past them.
    bool stops(ErrorCode result) const {
        // GoOn helps only past problems; a failure stops in either case.
        return result.value() != 0 && (result.failed() || !has(flags, WalkFlags::GoOn));
    }

    /// Reads the node's page and checks its head and its entries: where they lie and what their counts add up to.
    ErrorCode read_node(std::uint32_t page, int level, PageImage& image, std::vector<std::size_t>& entries,
                        std::uint32_t& node_total) {
        report.page = page;
        report.depth = static_cast<std::uint32_t>(level);
        if (!is_page_offset(page))
            return FI_BAD_PAGE_OFFSET;
        // Levels start at 0, so a height of 3 allows levels 0 to 2. A deeper link, or a page met
        // before, is reported as a bad offset and not followed.
        if (level >= tree.desc.height || level >= max_tree_depth || !seen.insert(page).second)
            return problem(BadOffset);
        if (const ErrorCode read = FIReadPageRaw(store, page, image); read.failed()) {
            report.error = read;
            return read;
        }
        const std::uint8_t* bytes = image.data();
        const auto kind = level == 0 ? PageKind::TreeRoot : PageKind::TreeNode;
        if (page_kind(bytes) != static_cast<std::uint32_t>(kind)) {
            report.expected_kind = static_cast<std::uint32_t>(kind);
            report.found_kind = page_kind(bytes);
            return problem(WrongKind);
        }
        if (page_own_offset(bytes) != page)
            return problem(BadOffset);
        const std::size_t used = node::bytes_used(bytes);
        // Must come before the loop, which reads entries from the image as far as `used` says.
        if (used > node::area)
            return problem(BadUsed);
        node_total = node::left_count(bytes);
        for (std::size_t at = 0; at < used;) {
            const ErrorCode size = node::entry_size(tree, {bytes + node::head + at, used - at});
            if (size.failed())
                return problem(BadEntry);
            entries.push_back(node::head + at);
            // An entry's count covers the entry itself and all that lies under its right child.
            // With a left count of 3 and one entry whose right child holds 2, that entry's count
            // is 3 and the node's total is 6.
            node_total += get32(bytes + node::head + at + node::entry_count_at);
            at += static_cast<std::size_t>(size.value());
        }
        return ok;
    }

    // `total` is left as it was when the node itself is found bad, so callers set it to 0 first.
    ErrorCode check(std::uint32_t page, int level, std::int64_t expected, std::uint32_t& total) {
        PageImage image{};
        std::vector<std::size_t> entries;
        std::uint32_t node_total = 0;
        // A problem is a positive answer, which ends the check of this node as a failure does.
        if (const ErrorCode read = read_node(page, level, image, entries, node_total); read.value() != 0)
            return read;
        std::uint8_t* bytes = image.data();
        const bool leaf = level == tree.desc.height - 1;
        // The root has no parent to claim a count for it and passes -1. A recount skips the
        // comparison, because the stored counts are about to be replaced.
        if (counted && !recount && expected >= 0 && expected != node_total)
            return problem(BadCount);
        ErrorCode result;
        bool changed = false;
        const auto set32 = [&](std::uint8_t* at, std::uint32_t value) {
            changed |= get32(at) != value;
            put32(at, value);
        };
        // The leftmost child, then each entry's right child.
        const auto visit = [&](std::uint32_t child, std::uint8_t* count_at, std::uint32_t self) -> ErrorCode {
            if (child == no_page) {
                // Only a leaf may lack a child. Its count is then just `self`: 0 for the left
                // link, 1 for an entry.
                if (!leaf)
                    return problem(BadOffset);
                if (recount)
                    set32(count_at, self);
                else if (counted && get32(count_at) != self)
                    return problem(BadCount);
                return ok;
            }
            if (leaf || !is_page_offset(child))
                return problem(BadOffset);
            std::uint32_t child_total = 0;
            const std::int64_t claimed = static_cast<std::int64_t>(get32(count_at)) - self;
            const ErrorCode walked = check(child, level + 1, claimed, child_total);
            if (recount && (walked.value() == 0 || has(flags, WalkFlags::GoOn)))
                set32(count_at, child_total + self);
            return walked;
        };
        result = visit(page_link(bytes), bytes + node::left_count_at, 0);
        for (std::size_t i = 0; i < entries.size() && !stops(result); ++i) {
            const ErrorCode next = visit(get32(bytes + entries[i]), bytes + entries[i] + node::entry_count_at, 1);
            // Keeps the first problem as the result; later ones show only in the report's bits.
            if (result.value() == 0)
                result = next;
        }
        report.page = page;
        if (result.failed())
            report.error = result;
        // A node is rewritten only if nothing in it or below it gave a problem. Changed children
        // are written before their parent, as their checks end first.
        if (recount && result.value() == 0) {
            std::uint32_t recounted = node::left_count(bytes);
            for (const std::size_t at : entries)
                recounted += get32(bytes + at + node::entry_count_at);
            if (changed) {
                // A recount is a change like any other: in a journalled store a stop before the commit undoes it.
                FIDropPage(store, page);
                TRY(FIWritePageJournalled(store, image));
            }
            total = recounted;
        } else {
            total = node_total;
        }
        return result;
    }
};

} // namespace

ErrorCode FIFreeWalk(FIStore& store, const FITreeDesc& desc, FIWalkReport* report) {
    FreeWalk walk{store, FITreeOver(store, desc), report, {}};
    return walk.free(desc.root, 0);
}

ErrorCode FICheckWalk(FIStore& store, const FITreeDesc& desc, WalkFlags flags, FIWalkReport& report,
                      std::uint32_t& total) {
    const bool counted = (desc.flags & FITreeDesc::Counted) != 0 && !has(store.flags, StoreOpenFlags::NoCounts);
    CheckWalk walk{store, FITreeOver(store, desc), flags, report, counted, counted && has(flags, WalkFlags::Recount),
                   {}};
    // The last level is taken for the leaves, so the height decides where links must end.
    walk.tree.desc.height = std::min<std::uint16_t>(desc.height, max_tree_depth);
    total = 0;
    const ErrorCode result = walk.check(desc.root, 0, -1, total);
    // The root's total is held against the descriptor only when the nodes agree among themselves.
    // After a recount the caller gets the new total instead.
    if (result.value() == 0 && counted && !walk.recount && total != desc.entries)
        return walk.problem(BadCount);
    return result;
}
