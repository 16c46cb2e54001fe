/*
 * Finds the program's folder through the Linux link /proc/self/exe, using error codes so a failed
 * lookup does not throw.
 */
#include "support/paths.h"

#include <system_error>

namespace tvx::support {

std::filesystem::path ProgramDirectory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return std::filesystem::current_path(error);
    return exe.parent_path();
}

}  // namespace tvx::support
