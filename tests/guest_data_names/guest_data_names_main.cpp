// guest_data_names <root> <folder>...: fails when two headers below the
// folders name one guest data address.
#include <iostream>

#include "tests/guest_data_names/guest_data_names.h"

// Exit status 0 means no conflict, 1 at least one conflict, and 2 wrong usage or a tree that could
// not be read, so a caller can tell a finding from a failed run.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: guest_data_names <root> <folder>...\n";
        return 2;
    }
    std::vector<std::string> folders(argv + 2, argv + argc);
    std::vector<guest_data_names::named_address> names;
    std::string error;
    if (!guest_data_names::scan_tree(argv[1], folders, names, error)) {
        std::cerr << "guest_data_names: " << error << "\n";
        return 2;
    }
    // Conflicts are looked for once the folders are all read, so headers in different folders are
    // compared too.
    const std::vector<guest_data_names::conflict> conflicts = guest_data_names::find_conflicts(names);
    for (const guest_data_names::conflict& c : conflicts) std::cout << guest_data_names::describe(c) << "\n";
    if (!conflicts.empty()) {
        std::cout << conflicts.size()
                  << " guest addresses have more than one name: keep the block's header and refer to its names\n";
        return 1;
    }
    std::cout << names.size() << " named guest addresses, each in one header\n";
    return 0;
}
