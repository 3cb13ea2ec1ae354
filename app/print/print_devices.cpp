/*
 * Reads the print devices of the data dictionary into one list held in memory, and publishes their
 * names and the port names as popup lists. load_print_devices has to run before the lookups can
 * find a device, and free_print_devices empties the list and the popups together. Positions count
 * from 1 and follow the order in which the devices were read, which is also the order of the
 * published names.
 */
#include "app/print/print_devices.h"

#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/traps.h"

#include <algorithm>
#include <cstring>

namespace {

inline constexpr FourCharCode device_list = "lprd"_cc;
inline constexpr std::size_t port_name_length = 64;

/// Loaded at connection, kept until quit.
std::vector<PrintDevice>& devices() {
    static std::vector<PrintDevice> list;
    return list;
}

ErrorCode read_devices(ResFile& dictionary, std::vector<PrintDevice>& read) {
    std::vector<ResourceHeader> found;
    // The headers are gathered first and the definitions read afterwards, so nothing is loaded
    // while the dictionary is being walked.
    TRY(RFForEachResource(dictionary, print_device_type, any_id, [&](ResFile&, const ResourceHeader& header, int) {
        found.push_back(header);
        return ok;
    }));
    for (const ResourceHeader& header : found) {
        // A definition of another size was not written for this program: its fields would be read out of place.
        if (header.size != static_cast<std::int32_t>(sizeof(PrintDevice)))
            return ER_BAD_OBJECT;
        PrintDevice device;
        TRY(RFGetResource(dictionary, print_device_type, header.id, writable_bytes_of(device)));
        read.push_back(device);
    }
    return ok;
}

} // namespace

void load_print_devices() {
    // Read into a local list that replaces the shared one after the error check, so a half-read
    // list is not published.
    std::vector<PrintDevice> read;
    ResFile& dictionary = data_dictionary().file;
    const ErrorCode loaded = dictionary.is_open() ? read_devices(dictionary, read) : ER_NOT_FOUND;
    if (loaded.failed())
        ERThrow(loaded);
    devices() = std::move(read);
    std::vector<std::string> names;
    for (const PrintDevice& device : devices())
        names.push_back(device.device_name());
    set_popup_list(device_list, std::move(names));
}

void free_print_devices() {
    devices().clear();
    set_popup_list(device_list, {});
    set_popup_list(printer_ports_list, {});
    set_popup_list(serial_ports_list, {});
}

// The span looks into the shared list: loading or freeing the devices invalidates it.
std::span<const PrintDevice> print_devices() { return devices(); }

int find_print_device(std::uint32_t id) {
    const auto found = std::ranges::find(devices(), id, [](const PrintDevice& device) { return device.id.get(); });
    return found == devices().end() ? -1 : static_cast<int>(found - devices().begin()) + 1;
}

std::uint32_t get_print_device_id(int position) {
    // With 3 devices, position 3 reads index 2, while 0 and 4 give the id 1.
    if (position < 1 || static_cast<std::size_t>(position) > devices().size())
        return 1;
    return devices()[static_cast<std::size_t>(position) - 1].id;
}

void build_port_list(std::vector<std::string>& names, FourCharCode list, bool serial_only) {
    static constexpr std::string_view serial[] = {"COM1 (seriale)", "COM2 (seriale)"};
    static constexpr std::string_view parallel[] = {"LPT1 (parallela)", "LPT2 (parallela)"};
    names.clear();
    names.insert(names.end(), std::begin(serial), std::end(serial));
    if (!serial_only)
        names.insert(names.end(), std::begin(parallel), std::end(parallel));
    // Names are cut to 64 characters but not padded: "COM1 (seriale)" stays at 14.
    for (std::string& name : names)
        name.resize(std::min(name.size(), port_name_length));
    set_popup_list(list, names);
}
