// Reads the build id note from the main program's loaded headers: no file I/O, no hashing.
#include "platform/core/BuildId.h"

#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {
int findBuildId(dl_phdr_info* info, size_t, void* data) {
    // The first object the loader reports is the main program.
    auto& out = *static_cast<std::string*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
        const char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            const char* name = p + sizeof note;
            const char* desc = name + ((note.n_namesz + 3) & ~3u);
            const char* next = desc + ((note.n_descsz + 3) & ~3u);
            if (next > end) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                char hex[3];
                for (unsigned b = 0; b < note.n_descsz; ++b) {
                    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(desc[b]));
                    out += hex;
                }
                return 1;
            }
            p = next;
        }
    }
    return 1;  // only the main program counts
}
}  // namespace

const std::string& buildId() {
    static const std::string id = [] {
        std::string found;
        dl_iterate_phdr(findBuildId, &found);
        return found.empty() ? std::string("unknown") : found;
    }();
    return id;
}

}  // namespace platform
