// tvx-desktopfiles SHARE_DIR EXECUTABLE ICONS_DIR
//
// Writes the program's desktop entry (starting EXECUTABLE), the MIME packages of the four game
// file types and the icons from ICONS_DIR beneath SHARE_DIR, in the folders the freedesktop
// standards read: applications/, mime/packages/ and icons/hicolor/. An installation runs it on
// PREFIX/share; it is the same registration that "File Extensions..." makes in a user's data
// folder, without choosing default applications, which is each user's business.

#include <cstdio>
#include <vector>

#include "support/filetypes.h"

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tvx-desktopfiles SHARE_DIR EXECUTABLE ICONS_DIR\n");
        return 2;
    }
    const tvx::support::DesktopFolders folders{argv[1], {}};
    const tvx::support::ProgramFiles program{argv[2], argv[3]};
    std::vector<const tvx::support::FileType*> types;
    for (const tvx::support::FileType& type : tvx::support::GameFileTypes())
        types.push_back(&type);
    const auto result = tvx::support::RegisterFileTypes(folders, program, types);
    for (const std::string& problem : result.Problems)
        std::fprintf(stderr, "tvx-desktopfiles: %s\n", problem.c_str());
    return result.Problems.empty() ? 0 : 1;
}
