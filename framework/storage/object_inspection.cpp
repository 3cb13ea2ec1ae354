// Looking into stores for the tools that check and repair them.
#include "framework/runtime/files/atomic_file.h"
#include "framework/storage/btree.h"
#include "framework/storage/named_objects.h"
#include "framework/storage/node.h"
#include "framework/storage/page_journal.h"

#include <map>
#include <unordered_set>

namespace {

using namespace fi;

// Walks a tree in pre-order straight from the file and hands each page to `visit`. `seen` holds
// the pages already entered, so a link back to one of them is reported as an error instead of
// being followed without end.
struct DumpWalk {
    FIStore& store;
    FITree tree;
    const NodeVisitor& visit;
    std::unordered_set<std::uint32_t> seen;

    // Any answer of the visitor but 0 ends the whole walk and becomes its result. A page that
    // cannot be used is put to the visitor too, with the error; an answer of 0 then goes on with
    // the next sibling, so a bad page costs only its own subtree.
    ErrorCode walk(std::uint32_t page, int depth) {
        // In a tree of height 3, depths 0 to 2 are read; a link found at depth 2 is reported at
        // depth 3 with a null image.
        if (!is_page_offset(page) || depth >= tree.desc.height || !seen.insert(page).second)
            return visit(FI_BAD_PAGE_OFFSET, page, nullptr, depth);
        PageImage image{};
        ErrorCode result = FIReadPageRaw(store, page, image);
        if (result.succeeded())
            result = node::check_image(tree, image.data(), page, depth);
        if (result.succeeded()) {
            if (const ErrorCode answer = visit(ok, page, image.data(), depth); answer.value() != 0)
                return answer;
            std::vector<std::uint32_t> children;
            if (page_link(image.data()) != no_page)
                children.push_back(page_link(image.data()));
            const std::size_t used = node::bytes_used(image.data());
            for (std::size_t at = 0; at < used;) {
                // The loop steps by these sizes without testing them, so it must stay behind the
                // check_image call.
                const std::int32_t size = node::entry_size(tree, {image.data() + node::head + at, used - at}).value();
                if (get32(image.data() + node::head + at) != no_page)
                    children.push_back(get32(image.data() + node::head + at));
                at += static_cast<std::size_t>(size);
            }
            for (const std::uint32_t child : children)
                if (const ErrorCode answer = walk(child, depth + 1); answer.value() != 0)
                    return answer;
            return ok;
        }
        return visit(result, page, image.data(), depth);
    }
};

} // namespace

// `no_page` as the offset skips the comparison with the page's own offset; a null store skips the
// fill test and the upper bound in FICheckOffset.
ErrorCode FICheckNode(FIStore* store, const std::uint8_t* page, std::uint32_t offset, bool tree_node) {
    const std::uint32_t kind = page_kind(page);
    const int number = page_kind_number(kind);
    if (tree_node ? kind != static_cast<std::uint32_t>(PageKind::TreeRoot) &&
                        kind != static_cast<std::uint32_t>(PageKind::TreeNode)
                  : number < 0 || number > 6)
        return FI_WRONG_PAGE_KIND;
    if (offset != no_page && page_own_offset(page) != offset)
        return FI_OFFSET_MISMATCH;
    if (store && (node::bytes_used(page) & 0x8000 || node::bytes_used(page) > page_size))
        return ER_PARAM;
    return FICheckOffset(store, page_own_offset(page));
}

// `no_page` passes. Without a store only the alignment is tested: 768 passes, 784 leaves 16 over
// and fails.
ErrorCode FICheckOffset(FIStore* store, std::uint32_t offset) {
    if (offset == no_page)
        return ok;
    if (offset % 256 != 0)
        return FI_BAD_PAGE_OFFSET;
    if (store && (!is_page_offset(offset) || offset >= store->header.end_offset))
        return FI_BAD_PAGE_OFFSET;
    return ok;
}

ErrorCode FIDumpTree(FIStore& store, std::uint32_t set_offset, int index, const NodeVisitor& visit) {
    CoreLock lock = FICoreLock();
    FITreeDesc desc;
    FIIndexSet set;
    TRY(FIIndexSetRead(store, set, set_offset));
    if (index < 0 || index >= FIIndexSet::tree_slots)
        return ER_RANGE;
    desc = set.trees[static_cast<std::size_t>(index)];
    if (desc.root == 0)
        return FI_NO_TREE;
    for (const FIIndexSet* open : store.open_sets)
        if (open->offset == set_offset)
            for (const FITree* tree : open->open_trees)
                if (tree->index == static_cast<std::uint32_t>(index))
                    return ER_BUSY;
    // The walk reads the file and not the cache, so changed pages must be written first or the
    // visitor would see their old contents.
    TRY(FIWriteBackAll(&store));
    return FIDumpWalk(store, desc, visit);
}

ErrorCode FIDumpWalk(FIStore& store, const FITreeDesc& desc, const NodeVisitor& visit) {
    CoreLock lock = FICoreLock();
    DumpWalk walk{store, FITreeOver(store, desc), visit, {}};
    // The height bounds the recursion, in which each level keeps a whole page image on the stack.
    // The cap holds that to `max_tree_depth` levels whatever the descriptor says.
    walk.tree.desc.height = std::min<std::uint16_t>(desc.height, max_tree_depth);
    return walk.walk(desc.root, 0);
}

// An open set is asked first, for its copy in memory may be ahead of the file. The object's id
// serves as the offset of its index set.
ErrorCode FIGetObjectTreeDesc(FIStore& store, std::string_view name, int index, FITreeDesc& desc) {
    FIObjectInfo info;
    std::uint32_t id = 0;
    TRY(FIGetObjectInfo(store, name, info, id));
    const OuterLock outer = FIOuterLock();
    for (FIIndexSet* open : store.open_sets)
        if (open->offset == id)
            return FIGetTreeDesc(store, open, index, desc);
    FIIndexSet set;
    TRY(FIIndexSetRead(store, set, id));
    return FIGetTreeDesc(store, &set, index, desc);
}

ErrorCode FIClearHandleTree(FIObjectHandle& handle, int index) {
    const OuterLock outer = FIOuterLock();
    if (!handle.set_open)
        return ER_PARAM;
    FIWalkReport report;
    return FIFreeTree(*handle.store, handle.set, index, &report);
}

std::uint32_t FISuspendStoreJournal(FIStore& store, bool level) {
    const OuterLock outer = FIOuterLock();
    return FISuspendJournal(store, level);
}

void FIResumeStoreJournal(FIStore& store, std::uint32_t saved) {
    const OuterLock outer = FIOuterLock();
    FIResumeJournal(store, saved);
}

ErrorCode FIReadRawPage(FIStore& store, ByteSpan page, std::uint32_t offset) {
    CoreLock lock = FICoreLock();
    return FIReadPageRaw(store, offset, page.first(std::min<std::size_t>(page.size(), page_size)));
}

ErrorCode FIOpenTreeList(FIStore& store, FITreeList& list, std::uint32_t set_offset) {
    CoreLock lock = FICoreLock();
    list = {};
    TRY(FIIndexSetRead(store, list.set, set_offset));
    list.set_offset = set_offset;
    list.count = static_cast<std::uint32_t>(list.set.tree_count);
    return static_cast<std::int32_t>(list.count);
}

// Success gives the number of the tree, counted from 1: with two trees the calls return 1, 2 and
// then 32000. A failure leaves `next` alone, so another call tries the same tree.
ErrorCode FINextTreeInfo(FIStore& store, FITreeList& list) {
    constexpr ErrorCode after_the_last = 32000;
    if (list.next >= list.count)
        return after_the_last;
    TRY(FIGetTreeDesc(store, &list.set, static_cast<int>(list.next), list.last));
    return static_cast<std::int32_t>(++list.next);
}

// `problems` grades the outcome: 0 when nothing failed or the name does not exist, 1 for
// ER_BAD_OBJECT, 2 for another failed lookup or an unreadable index set. Grades 1 and 2 both come
// back as ER_NO_RESOURCE, so the caller needs the grade to tell them apart.
ErrorCode FIInspectObject(FIStore& store, std::string_view name, FIObjectInspection& inspection) {
    inspection = {};
    FIObjectInfo info;
    const ErrorCode found = FIGetObjectInfo(store, name, info, inspection.id);
    if (found == ER_BAD_OBJECT) {
        inspection.problems = 1;
        return ER_NO_RESOURCE;
    }
    if (found.failed()) {
        inspection.problems = found == FI_NO_SUCH_OBJECT ? 0 : 2;
        return found == FI_NO_SUCH_OBJECT ? found : ER_NO_RESOURCE;
    }
    inspection.list_root = info.list.root;
    FIIndexSet set;
    CoreLock lock = FICoreLock();
    if (FIIndexSetRead(store, set, inspection.id).failed()) {
        inspection.problems = 2;
        return ER_NO_RESOURCE;
    }
    inspection.trees = set.tree_count;
    return ok;
}

// An object of 40000 bytes goes over in pieces of 16384, 16384 and 7232. After a cancel the file
// keeps what was written so far, and `written` tells how much that is.
ErrorCode FICopyObjectToFile(FIObjectHandle& handle, FileHandle& file, std::int64_t& written,
                             const CopyProgress& progress) {
    const OuterLock outer = FIOuterLock();
    written = 0;
    const std::int32_t total = TRY_VALUE(FIGetObjectSize(handle));
    std::vector<std::uint8_t> buffer(16384);
    if (progress && !progress(-1, total))
        return ER_CANCELLED;
    for (int offset = 0;;) {
        const std::int32_t read = TRY_VALUE(FIReadObject(handle, buffer, SeekFrom::Start, offset));
        if (read > 0) {
            // Written before the handle's error is looked at, so a last short piece that arrives
            // together with the end of the file is not lost.
            TRY(FAWriteExact(file, ByteView(buffer).first(static_cast<std::size_t>(read))));
            written += read;
            offset += read;
            if (progress && !progress(written, total))
                return ER_CANCELLED;
        }
        if (handle.last_error == FI_END_OF_FILE || read == 0)
            return ok;
        TRY(handle.last_error);
    }
}

// Reads the store as a plain file, page by page, and uses neither its header nor its trees, so it
// does not depend on the store being fit to open.
ErrorCode FISalvageObject(const FileSpec& store_spec, std::uint32_t object_id, const FileSpec& output,
                          const CopyProgress& progress) {
    FileHandle source = FAOpenFile(store_spec, FileMode::Read);
    if (!source)
        return FAGetLastError(source);
    const std::int32_t length = TRY_VALUE(FAGetFileSize(source));
    // Of each place in the stream, the first page found; the last page tells how many of its bytes are used.
    std::map<std::uint32_t, PageImage> pages;
    PageImage page{};
    if (progress && !progress(-1, length))
        return ER_CANCELLED;
    for (std::int32_t at = static_cast<std::int32_t>(2 * page_size);
         at + static_cast<std::int32_t>(page_size) <= length; at += static_cast<std::int32_t>(page_size)) {
        if (FARead(source, page, SeekFrom::Start, at) != static_cast<int>(page_size))
            break;
        // A page counts when it is a data page, lies at the very offset it carries, and holds the
        // low 16 bits of the object's id at byte 18.
        if (page_kind(page.data()) != static_cast<std::uint32_t>(PageKind::Data) ||
            page_own_offset(page.data()) != static_cast<std::uint32_t>(at) ||
            get16(page.data() + 18) != static_cast<std::uint16_t>(object_id))
            continue;
        pages.try_emplace(get32(page.data() + 12), page);
        if (progress && !progress(at, length))
            return ER_CANCELLED;
    }
    AtomicFile target;
    TRY(target.open(output));
    for (const auto& [index, image] : pages) {
        const bool last = index == pages.rbegin()->first;
        const std::size_t used =
            last && get16(image.data() + 16) <= stream_page_bytes ? get16(image.data() + 16) : stream_page_bytes;
        // Each piece goes to the place its index gives: page 3 starts at 3 * `stream_page_bytes`
        // even when page 2 was not found, so bytes after a gap keep their positions.
        TRY(FAWriteExact(target.file(), ByteView(image).subspan(page_head_size, used), SeekFrom::Start,
                         static_cast<int>(index * stream_page_bytes)));
    }
    return target.commit();
}
