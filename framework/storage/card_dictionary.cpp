// Card dictionaries: the 'fdic' entries that describe each card's record, data file and keys.
#include "framework/runtime/fields/byte_order.h"
#include "framework/storage/card_package.h"

#include <cstring>

namespace {

using cards::Reader;
using fi::get16;
using fi::get32;

// Numbers take the first 52 bytes and the name field the other 64. Descriptor, keys and a table
// follow in that order.
constexpr std::size_t entry_head = 116;
constexpr std::uint16_t has_descriptor = 0x8000;
constexpr std::uint16_t has_keys = 0x4000;

ErrorCode parse_descriptor(CardEntry& entry, ByteView part, bool big) {
    if (part.size() < sizeof(FormImageHead))
        return ER_BAD_OBJECT;
    // The flip works in place, so it needs a copy of the loaded resource. It has to come before
    // the head is read, or field_count would be in the wrong byte order.
    ByteVector image(part.begin(), part.end());
    if (big)
        BOFlipFormImage(image, FlipDirection::ToHost);
    FormImageHead head;
    std::memcpy(&head, image.data(), sizeof head);
    const std::size_t count = head.field_count;
    if (sizeof head + count * sizeof(FormField) > image.size())
        return ER_BAD_OBJECT;
    entry.fields.resize(count);
    std::memcpy(entry.fields.data(), image.data() + sizeof head, count * sizeof(FormField));
    // Worked out in 64 bits, so that a large size times count cannot wrap and pass. A count of 0
    // is taken as one element: offset 10 and size 4 then need a record of at least 14 bytes.
    for (const FormField& field : entry.fields)
        if (std::uint64_t{field.offset} + std::uint64_t{field.size} * std::max<std::uint16_t>(field.count, 1) >
            entry.record_size)
            return ER_BAD_OBJECT;
    return ok;
}

// Reads a count, skips two bytes, then takes 12 bytes for each key and 6 for each of its segments.
// A key either opens a tree or joins the one before it: opening, joining, opening gives trees 0, 0
// and 1 and a tree_count of 2.
ErrorCode parse_keys(CardEntry& entry, ByteView part, bool big) {
    const Reader read{part, big};
    if (!read.fits(0, 4))
        return ER_BAD_OBJECT;
    const std::uint16_t count = read.u16(0);
    std::size_t at = 4;
    int trees = -1;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!read.fits(at, 14))
            return ER_BAD_OBJECT;
        CardKey key;
        const std::uint16_t segments = read.u16(at);
        const auto flags = static_cast<std::int16_t>(read.u16(at + 2));
        // The top bit of the flags, seen here as the sign, marks a key that opens a tree;
        // FICardWriteEntry writes it as 0x8000.
        key.starts_tree = flags < 0;
        key.tree_flags = static_cast<std::uint8_t>(flags & (FITreeDesc::Duplicates | FITreeDesc::Counted));
        key.type = static_cast<KeyType>(read.u16(at + 4));
        key.code = FourCharCode{read.u32(at + 6)};
        key.length = read.u16(at + 10);
        at += 12;
        std::size_t total = 0;
        for (std::uint16_t s = 0; s < segments; ++s) {
            if (!read.fits(at, 6))
                return ER_BAD_OBJECT;
            CardKeySegment segment{read.u16(at), read.u16(at + 2), static_cast<FieldType>(read.u16(at + 4))};
            if (std::uint32_t{segment.offset} + segment.length > entry.record_size)
                return ER_BAD_OBJECT;
            total += segment.length;
            key.segments.push_back(segment);
            at += 6;
        }
        if (key.starts_tree)
            ++trees;
        // trees is still -1 if the first key does not open a tree, and such a key has nothing to
        // join. A key without segments is refused through its total of 0.
        if (trees < 0 || trees >= FIIndexSet::tree_slots || total == 0 || total > KeyShape::longest_text ||
            key.length == 0 || key.length > KeyShape::longest_text)
            return ER_BAD_OBJECT;
        key.tree = trees;
        entry.keys.push_back(std::move(key));
    }
    entry.tree_count = static_cast<std::uint32_t>(trees + 1);
    return ok;
}

ErrorCode parse_entry(CardEntry& entry, ByteView resource, bool big) {
    const Reader read{resource, big};
    if (!read.fits(0, entry_head))
        return ER_BAD_OBJECT;
    // Fields and keys are filled only when their flag bits are set, so those of an earlier entry
    // would otherwise remain.
    entry = {};
    entry.entry_flags = read.u16(4);
    // Has to be set before the two parse calls below, which measure fields and segments against
    // it.
    entry.record_size = read.u32(16);
    entry.file_flags = read.u32(20);
    const std::uint32_t descriptor_size = read.u32(40);
    const std::uint32_t keys_size = read.u32(44);
    const std::uint32_t table_size = read.u32(48);
    const char* name = reinterpret_cast<const char*>(resource.data() + 52);
    // The name field may lack a closing zero, so the scan stops at 64 bytes. Such a name comes out
    // 64 long and is refused below, which makes 63 the longest one accepted.
    entry.name.assign(name, strnlen(name, 64));
    if (entry.record_size == 0 || entry.record_size > cards::largest_record || entry.name.empty() ||
        entry.name.size() >= 64)
        return ER_BAD_OBJECT;
    // Three 32-bit sizes could wrap, hence the 64-bit sum. Once it fits, the two parts cut out
    // below lie inside the resource. The table is only measured here, not read.
    if (std::uint64_t{entry_head} + descriptor_size + keys_size + table_size > resource.size())
        return ER_BAD_OBJECT;
    const ByteView extra = resource.subspan(entry_head);
    if (entry.entry_flags & has_descriptor)
        TRY(parse_descriptor(entry, extra.first(descriptor_size), big));
    if (entry.entry_flags & has_keys)
        TRY(parse_keys(entry, extra.subspan(descriptor_size, keys_size), big));
    return ok;
}

} // namespace

// Opens the dictionary inside a store when location is given, and as a plain file otherwise. cards
// is kept as a bare pointer and becomes the location of cards opened through this dictionary, so
// it has to outlive them.
ErrorCode FICardOpenDictionary(CardDictionary& dictionary, ObjLocation* location, const FileSpec& spec,
                               ObjLocation* cards, std::uint32_t flags) {
    dictionary.cards = cards;
    dictionary.spec = spec;
    dictionary.flags = flags;
    const ResOpen mode = (flags & CardDictionary::BigEndian) ? ResOpen::Read | ResOpen::BigEndian : ResOpen::Read;
    return location ? RFOpenInStore(dictionary.file, *location, spec, mode) : RFOpenFile(dictionary.file, spec, mode);
}

ErrorCode FICardCloseDictionary(CardDictionary& dictionary) { return RFCloseFile(dictionary.file); }

ErrorCode FICardReadEntry(CardDictionary& dictionary, std::int32_t id, CardEntry& entry) {
    ByteVector resource;
    ErrorCode loaded = RFLoadIntoBuffer(dictionary.file, "fdic"_cc, id, resource);
    // The second try uses the same four letters in reverse order. If both fail, the second error
    // is the one returned.
    if (loaded.failed())
        loaded = RFLoadIntoBuffer(dictionary.file, "cidf"_cc, id, resource);
    TRY(loaded);
    return parse_entry(entry, resource, (dictionary.flags & CardDictionary::BigEndian) != 0);
}

ErrorCode FICardCreateDictionary(ObjLocation* location, const FileSpec& spec, FourCharCode type) {
    return RFCreateFile(location, spec, type == FourCharCode::None ? "DICT"_cc : type, ResCreate::None, 0);
}

namespace {

// Appends numbers in the chosen byte order, whatever the host uses: 0x11223344 becomes 11 22 33 44
// when big and 44 33 22 11 otherwise. u32 orders the halves and leaves the bytes inside them to
// u16.
struct Writer {
    ByteVector bytes;
    bool big;

    void u16(std::uint16_t value) {
        if (big) {
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
            bytes.push_back(static_cast<std::uint8_t>(value));
        } else {
            bytes.push_back(static_cast<std::uint8_t>(value));
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    void u32(std::uint32_t value) {
        if (big) {
            u16(static_cast<std::uint16_t>(value >> 16));
            u16(static_cast<std::uint16_t>(value));
        } else {
            u16(static_cast<std::uint16_t>(value));
            u16(static_cast<std::uint16_t>(value >> 16));
        }
    }
};

} // namespace

// Writes the layout that parse_entry reads. Descriptor and keys are built first, because the head
// in front of them holds their sizes and the flag bits that say whether they are there.
ErrorCode FICardWriteEntry(ResFile& file, std::int32_t id, const CardEntry& entry, bool big_endian) {
    if (entry.name.empty() || entry.name.size() >= 64)
        return ER_RANGE;
    ByteVector descriptor;
    if (!entry.fields.empty()) {
        const FormImageHead head{
            static_cast<std::uint16_t>(entry.fields.size()), static_cast<std::uint16_t>(entry.record_size), {}};
        descriptor.resize(sizeof head + entry.fields.size() * sizeof(FormField));
        std::memcpy(descriptor.data(), &head, sizeof head);
        std::memcpy(descriptor.data() + sizeof head, entry.fields.data(), entry.fields.size() * sizeof(FormField));
        if (big_endian)
            BOFlipFormImage(descriptor, FlipDirection::ToStored);
    }
    Writer keys{{}, big_endian};
    int trees = 0;
    if (!entry.keys.empty()) {
        keys.u16(static_cast<std::uint16_t>(entry.keys.size()));
        // These are the two bytes that parse_keys skips.
        keys.u16(0);
        for (const CardKey& key : entry.keys) {
            trees += key.starts_tree ? 1 : 0;
            keys.u16(static_cast<std::uint16_t>(key.segments.size()));
            keys.u16(static_cast<std::uint16_t>((key.starts_tree ? 0x8000 : 0) | key.tree_flags));
            keys.u16(static_cast<std::uint16_t>(key.type));
            keys.u32(code_value(key.code));
            keys.u16(key.length);
            for (const CardKeySegment& segment : key.segments) {
                keys.u16(segment.offset);
                keys.u16(segment.length);
                keys.u16(static_cast<std::uint16_t>(segment.type));
            }
        }
    }
    // Eight bytes for each tree, added as zeros after the keys: two trees take 16.
    const std::uint32_t table = static_cast<std::uint32_t>(trees) * 8;
    Writer head{{}, big_endian};
    head.u32(0);
    head.u16(
        static_cast<std::uint16_t>((descriptor.empty() ? 0 : has_descriptor) | (entry.keys.empty() ? 0 : has_keys)));
    // Zeros up to offset 16, where the record size belongs. From here on the order of the calls is
    // the layout, so leaving one out would shift all later values.
    head.bytes.resize(16);
    head.u32(entry.record_size);
    head.u32(entry.file_flags);
    head.u32(0);
    head.u32(0);
    head.u32(static_cast<std::uint32_t>(trees));
    head.u32(0);
    head.u32(static_cast<std::uint32_t>(descriptor.size()));
    head.u32(static_cast<std::uint32_t>(keys.bytes.size()));
    head.u32(table);
    head.bytes.insert(head.bytes.end(), entry.name.begin(), entry.name.end());
    // Fills the name field up with zeros. At most 63 of its 64 bytes are taken, so a closing zero
    // remains.
    head.bytes.resize(entry_head);
    head.bytes.insert(head.bytes.end(), descriptor.begin(), descriptor.end());
    head.bytes.insert(head.bytes.end(), keys.bytes.begin(), keys.bytes.end());
    head.bytes.resize(head.bytes.size() + table);
    return RFPutResource(file, "fdic"_cc, id, head.bytes);
}
