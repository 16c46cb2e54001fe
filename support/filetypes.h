#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::support {

// One game file type the program opens, as the "File Extensions..." dialog offers it.
struct FileType {
    std::string_view Extension;    // without the dot: "pgn"
    std::string_view Description;  // "Portable Game Notation"
    // The MIME type the desktop knows the files by, and another name of the same type that
    // older desktops use (empty when there is none).
    std::string_view MimeType;
    std::string_view Alias;
};

// The four types, in the dialog's order: pgn, pdn, fen, epd. PGN files have a MIME type of
// the freedesktop database (application/vnd.chess-pgn, formerly application/x-chess-pgn); the
// others get types of the program's own (application/x-tavlix-pdn, ...).
std::span<const FileType> GameFileTypes();
// The type of an extension (any case, without the dot); null when it is none of the four.
const FileType* FindFileType(std::string_view extension);

// The desktop entry's file name, which is also its id in mimeapps.list.
inline constexpr std::string_view DesktopFileName = "tavlix.desktop";
// The icon names: the program's, and a file type's ("tavlix-pgn").
inline constexpr std::string_view ProgramIconName = "tavlix";
std::string TypeIconName(const FileType& type);
// The pixel sizes the program's icons come in (Graphics/Icons/<name>-<size>.png).
std::span<const int> IconSizes();

// The user's folders of the freedesktop standards.
struct DesktopFolders {
    std::filesystem::path DataHome;    // applications/, mime/, icons/ below it
    std::filesystem::path ConfigHome;  // mimeapps.list in it; empty: no default applications
};

// $XDG_DATA_HOME (default $HOME/.local/share) and $XDG_CONFIG_HOME (default $HOME/.config); a
// variable that is unset, empty or not an absolute path counts as unset. None when there is no
// absolute home folder either. `environment` gives a variable's value or nothing.
std::optional<DesktopFolders> UserDesktopFolders(
    const std::function<std::optional<std::string>(const char*)>& environment);
// The same with the process environment.
std::optional<DesktopFolders> UserDesktopFolders();

// What a registration points the desktop at.
struct ProgramFiles {
    std::filesystem::path Executable;  // started with the files to open
    std::filesystem::path IconFolder;  // the program directory's Graphics/Icons
};

// ---- The texts that are written ----

// A path as one quoted argument of a desktop entry's Exec key: in double quotes, with '"', '`',
// '$' and '\' escaped by a backslash, '%' doubled, and then the escapes of a string value
// (backslash, line break, tab, carriage return), so any folder name survives.
std::string DesktopExecArgument(std::string_view path);
// The Exec line that starts the program with the files to open.
std::string DesktopExecLine(const std::filesystem::path& executable);
// The desktop entry of the program for the given types (their MIME types and aliases in its
// MimeType key).
std::string DesktopEntryText(const std::filesystem::path& executable,
                             std::span<const FileType* const> types);
// The MIME package of one type: its glob, description and icon.
std::string MimePackageText(const FileType& type);

// mimeapps.list with `desktopId` as the first default application of each MIME type, in the
// "Default Applications" section (made when missing). Every other line stays as it was; an
// existing default stays second in line.
std::string WithDefaultApplication(std::string_view mimeapps,
                                   std::span<const std::string_view> mimeTypes,
                                   std::string_view desktopId);
// mimeapps.list without `desktopId` among the defaults of those types: a line left with no
// application goes, and so does a section the removal leaves empty. After
// WithDefaultApplication this gives the original text back.
std::string WithoutDefaultApplication(std::string_view mimeapps,
                                      std::span<const std::string_view> mimeTypes,
                                      std::string_view desktopId);
// The default applications listed for a MIME type, in order.
std::vector<std::string> DefaultApplications(std::string_view mimeapps, std::string_view mimeType);

// ---- Registering ----

enum class RegistrationState : uint8_t { NotRegistered, PartlyRegistered, Registered };
// "not registered", "partly registered", "registered".
std::string_view StateText(RegistrationState state);

// Registered: the type's MIME package, its icons and the program's desktop entry (naming this
// executable and the type) are in place, and the program is the type's first default
// application. Not registered: neither the package nor the desktop entry's mention is there.
// Anything else (one piece missing, or another program made itself the default since) is
// partly registered; registering again repairs it.
RegistrationState StateOf(const DesktopFolders& folders, const ProgramFiles& program,
                          const FileType& type);

// What a registration or its removal did: the problems met (it goes on past each one), and
// which databases of the desktop need refreshing.
struct RegistrationResult {
    std::vector<std::string> Problems;
    bool MimeChanged = false;     // DataHome/mime/packages
    bool DesktopChanged = false;  // DataHome/applications
    bool IconsChanged = false;    // DataHome/icons/hicolor
};

// Writes, beneath the folders: applications/tavlix.desktop (rewritten for every type
// registered so far), mime/packages/tavlix-<ext>.xml per type, the program's and the types'
// icons under icons/hicolor/<size>x<size>/apps and /mimetypes (and scalable/ for the SVG), and
// the default applications in ConfigHome/mimeapps.list. Folders are made as needed.
RegistrationResult RegisterFileTypes(const DesktopFolders& folders, const ProgramFiles& program,
                                     std::span<const FileType* const> types);
// Removes what RegisterFileTypes wrote for those types: their packages and icons and the
// program from their defaults; the desktop entry keeps the types still registered, and goes
// with the program's icons when none is left. Folders the removal leaves empty go too.
RegistrationResult UnregisterFileTypes(const DesktopFolders& folders,
                                       std::span<const FileType* const> types);

// The types whose MIME package is in place.
std::vector<const FileType*> RegisteredFileTypes(const DesktopFolders& folders);

}  // namespace tvx::support
