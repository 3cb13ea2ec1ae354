// Card dictionaries: the 'fdic' entries that describe each card's record, data file and keys.
#include "framework/runtime/fields/byte_order.h"
#include "framework/storage/card_package.h"

#include <cstring>

namespace {

using cards::Reader;
using fi::get16;
using fi::get32;

constexpr std::size_t entry_head = 116;
constexpr std::uint16_t has_descriptor = 0x8000;
constexpr std::uint16_t has_keys = 0x4000;

ErrorCode parse_descriptor(CardEntry& entry, ByteView part, bool big) {
    if (part.size() < sizeof(FormImageHead))
        return ER_BAD_OBJECT;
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
    for (const FormField& field : entry.fields)
        if (std::uint64_t{field.offset} + std::uint64_t{field.size} * std::max<std::uint16_t>(field.count, 1) >
            entry.record_size)
            return ER_BAD_OBJECT;
    return ok;
}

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
    entry = {};
    entry.entry_flags = read.u16(4);
    entry.record_size = read.u32(16);
    entry.file_flags = read.u32(20);
    const std::uint32_t descriptor_size = read.u32(40);
    const std::uint32_t keys_size = read.u32(44);
    const std::uint32_t table_size = read.u32(48);
    const char* name = reinterpret_cast<const char*>(resource.data() + 52);
    entry.name.assign(name, strnlen(name, 64));
    if (entry.record_size == 0 || entry.record_size > cards::largest_record || entry.name.empty() ||
        entry.name.size() >= 64)
        return ER_BAD_OBJECT;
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
    if (loaded.failed())
        loaded = RFLoadIntoBuffer(dictionary.file, "cidf"_cc, id, resource);
    TRY(loaded);
    return parse_entry(entry, resource, (dictionary.flags & CardDictionary::BigEndian) != 0);
}

ErrorCode FICardCreateDictionary(ObjLocation* location, const FileSpec& spec, FourCharCode type) {
    return RFCreateFile(location, spec, type == FourCharCode::None ? "DICT"_cc : type, ResCreate::None, 0);
}
