/*
 * Registers the game file types with a freedesktop desktop for one user, and takes them back: MIME
 * packages, theme icons, a desktop entry and default-application lines in mimeapps.list. The
 * package files on disk are the record of which types are registered, so both directions change
 * them first and then derive the entry's type list from those that exist. The text functions only
 * turn strings into strings; writing, copying and removing files goes through Writer, which notes
 * a failure in the result and lets the work go on. StateOf compares the disk with what a
 * registration would write.
 */
#include "support/filetypes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>

#include "support/file.h"
#include "support/text.h"

namespace tvx::support {

namespace fs = std::filesystem;

namespace {

// An empty last field means the type has no alias, and the entry, package and mimeapps.list then
// name the main type only. Callers receive pointers into this table, which stay valid because it
// has static storage.
constexpr std::array<FileType, 4> Types = {{
    {"pgn", "Portable Game Notation", "application/vnd.chess-pgn", "application/x-chess-pgn"},
    {"pdn", "Portable Draughts Notation", "application/x-tavlix-pdn", ""},
    {"fen", "Fortysh-Edward Notation", "application/x-tavlix-fen", ""},
    {"epd", "Enhaced Position Description", "application/x-tavlix-epd", ""},
}};

// Pixel sizes of the PNG icons; the SVG joins them as size 0 in AllSizes. Removal walks the same
// list, so icons already installed at a size dropped from here would stay in the theme.
constexpr std::array<int, 8> Sizes = {16, 22, 24, 32, 48, 64, 128, 256};

constexpr std::string_view DefaultSection = "[Default Applications]";

// ---- Where things go ----

fs::path DesktopFile(const DesktopFolders& f) {
    return f.DataHome / "applications" / DesktopFileName;
}

// The existence of this file is what makes a type count as registered, so its name must stay the
// same between registering and unregistering.
fs::path PackageFile(const DesktopFolders& f, const FileType& type) {
    return f.DataHome / "mime" / "packages" / (TypeIconName(type) + ".xml");
}

// With an empty ConfigHome this would be a relative path, so callers test for that before using
// it.
fs::path MimeappsFile(const DesktopFolders& f) {
    return f.ConfigHome / "mimeapps.list";
}

fs::path Hicolor(const DesktopFolders& f) {
    return f.DataHome / "icons" / "hicolor";
}

// An icon of the theme: size 0 is the scalable one.
fs::path ThemeIcon(const DesktopFolders& f, int size, std::string_view context,
                   std::string_view name) {
    if (size == 0) return Hicolor(f) / "scalable" / context / (std::string(name) + ".svg");
    // Size 48 in context "mimetypes" gives 48x48/mimetypes/ and the name with .png.
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    return Hicolor(f) / folder / context / (std::string(name) + ".png");
}

// The program's icon file of a size (0: the SVG); `name` is "tavlix" or an extension.
fs::path SourceIcon(const ProgramFiles& p, int size, std::string_view name) {
    if (size == 0) return p.IconFolder / (std::string(name) + ".svg");
    return p.IconFolder / (std::string(name) + "-" + std::to_string(size) + ".png");
}

// Every size of an icon, the scalable one (0) last.
std::vector<int> AllSizes() {
    std::vector<int> sizes(Sizes.begin(), Sizes.end());
    sizes.push_back(0);
    return sizes;
}

// ---- Small text helpers ----

std::string_view Trim(std::string_view text) {
    // The carriage return is dropped at the end only, where a line cut from a CRLF file carries
    // it; that lets headers and keys compare equal under both line endings. The result is a view
    // into the argument and must not outlive it.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The lines of a text; `endsWithBreak` tells whether the last one ended with a line feed.
std::vector<std::string> Lines(std::string_view text, bool& endsWithBreak) {
    std::vector<std::string> lines;
    // The flag lets Join restore the text exactly: "a\nb\n" gives the lines a and b with true,
    // "a\nb" the same lines with false. An empty text gives no lines and true, so lines added to a
    // new file end with a line feed. Carriage returns stay on their lines.
    endsWithBreak = text.empty() || text.back() == '\n';
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Inverse of Lines for an unchanged list. An empty list gives an empty text whatever the flag
// says.
std::string Join(const std::vector<std::string>& lines, bool endsWithBreak) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || endsWithBreak) text += '\n';
    }
    return text;
}

bool IsBlank(std::string_view line) {
    return Trim(line).empty();
}
bool IsHeader(std::string_view line) {
    return Trim(line).starts_with('[');
}

// The semicolon-separated entries of a value, blanks around them dropped.
std::vector<std::string> Entries(std::string_view value) {
    std::vector<std::string> entries;
    size_t start = 0;
    // The bound is inclusive because the start may stand exactly at the end: for "a;" the second
    // round starts at 2, finds an empty entry and drops it, and the next start of 3 ends the loop.
    // Empty entries as in "a;;b" vanish the same way.
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view entry = Trim(value.substr(start, end - start));
        if (!entry.empty()) entries.emplace_back(entry);
        start = end + 1;
    }
    return entries;
}

// The last entry gets its semicolon too, the form in which lists are written throughout these
// files.
std::string JoinEntries(const std::vector<std::string>& entries) {
    std::string value;
    for (const std::string& e : entries)
        value += e + ";";
    return value;
}

// The [first, end) line range of the "Default Applications" section (first = its header);
// none when the file has no such section.
std::optional<std::pair<size_t, size_t>> DefaultsRange(const std::vector<std::string>& lines) {
    // Only the first section of that name is used. It runs to the next line that begins with a
    // bracket or to the end of the file, so blank lines before the next header still belong to it.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]) != DefaultSection) continue;
        size_t end = i + 1;
        while (end < lines.size() && !IsHeader(lines[end]))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

// The line of a key in [first + 1, end), or none.
std::optional<size_t> KeyLine(const std::vector<std::string>& lines, size_t first, size_t end,
                              std::string_view key) {
    // The first line with the key wins. Keys compare exactly, case included, after blanks around
    // them are dropped; a line commented out with # does not match, since the # is part of its
    // key.
    for (size_t i = first + 1; i < end; ++i) {
        const size_t equal = lines[i].find('=');
        if (equal != std::string::npos && Trim(std::string_view(lines[i]).substr(0, equal)) == key)
            return i;
    }
    return std::nullopt;
}

// A line's text before and after its "=", and its carriage return when it has one.
struct KeyValueLine {
    std::string Key;  // with the "=" and any blanks around it
    std::string Value;
    bool Cr = false;

    explicit KeyValueLine(std::string_view line) {
        Cr = line.ends_with('\r');
        if (Cr) line.remove_suffix(1);
        // The line must contain "=", which holds for lines found by KeyLine. Blanks after it go to
        // Key, so that Value starts at the first entry: "t = a;b;" splits into "t = " and "a;b;".
        // Text() then gives back the user's spacing unchanged.
        size_t equal = line.find('=') + 1;
        while (equal < line.size() && line[equal] == ' ')
            ++equal;
        Key = line.substr(0, equal);
        Value = line.substr(equal);
    }
    std::string Text() const { return Key + Value + (Cr ? "\r" : ""); }
};

// The file's line ending for lines that are added.
std::string_view LineEnd(const std::vector<std::string>& lines) {
    // The first line decides for the whole file; an empty file gets plain line feeds.
    return !lines.empty() && lines.front().ends_with('\r') ? "\r" : "";
}

// String-value escapes of the desktop entry format.
std::string EscapeString(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case ' ':
                // Readers of the format ignore blanks right after the "=", so a leading blank
                // would be lost without the escape. Blanks further on are kept as they are.
                out += i == 0 ? "\\s" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The value of the first line starting with `key` + "=" in a desktop entry; none if absent.
std::optional<std::string> EntryValue(std::string_view entry, std::string_view key) {
    bool endsWithBreak = false;
    for (const std::string& line : Lines(entry, endsWithBreak)) {
        const std::string_view l = Trim(line);
        // The "=" must follow the key directly, so "Exec" finds neither "TryExec=" nor a longer
        // key that begins with it. The value comes back as written, with its escapes still in
        // place; a comparison must therefore use escaped text.
        if (l.size() > key.size() && l.starts_with(key) && l[key.size()] == '=')
            return std::string(l.substr(key.size() + 1));
    }
    return std::nullopt;
}

// The entry with its MimeType line replaced for `types` (other lines untouched).
std::string WithMimeTypes(std::string_view entry, std::span<const FileType* const> types) {
    // Each type is followed by its alias: for pgn alone the value is
    // "application/vnd.chess-pgn;application/x-chess-pgn;". The line is only replaced, not added,
    // so an entry without a MimeType line comes back without one.
    std::string value;
    for (const FileType* t : types) {
        value += std::string(t->MimeType) + ";";
        if (!t->Alias.empty()) value += std::string(t->Alias) + ";";
    }
    bool endsWithBreak = false;
    std::vector<std::string> lines = Lines(entry, endsWithBreak);
    for (std::string& line : lines)
        if (Trim(line).starts_with("MimeType=")) line = "MimeType=" + value;
    return Join(lines, endsWithBreak);
}

std::vector<std::string_view> MimeNames(const FileType& type) {
    std::vector<std::string_view> names{type.MimeType};
    if (!type.Alias.empty()) names.push_back(type.Alias);
    return names;
}

// ---- File work that notes its problems ----

class Writer {
  public:
    // Keeps a reference, so the result must outlive the writer. A failing method adds one problem
    // and returns false; callers can go on with the next file and the user still learns of each
    // failure.
    explicit Writer(RegistrationResult& result) : result_(result) {}

    bool MakeFolder(const fs::path& folder) {
        std::error_code error;
        // A folder that already exists makes this return false without an error, so the error code
        // decides, not the return value.
        fs::create_directories(folder, error);
        if (error) {
            result_.Problems.push_back("Cannot make the folder " + folder.string() + ": " +
                                       error.message());
            return false;
        }
        return true;
    }

    bool Write(const fs::path& file, std::string_view content) {
        if (!MakeFolder(file.parent_path())) return false;
        std::string problem;
        // The prompt keeps the description and answers false, so a failed write gives up at once
        // instead of trying again.
        const bool ok = WriteWholeFile(file, content, [&problem](const std::string& p) {
            problem = p;
            return false;
        });
        if (!ok)
            result_.Problems.push_back(problem.empty() ? "Cannot write " + file.string() : problem);
        return ok;
    }

    bool Copy(const fs::path& from, const fs::path& to) {
        if (!MakeFolder(to.parent_path())) return false;
        std::error_code error;
        // Without overwrite_existing, registering a second time would fail on each icon that is
        // already in the theme.
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
        if (error) {
            result_.Problems.push_back("Cannot copy " + from.string() + " to " + to.string() +
                                       ": " + error.message());
            return false;
        }
        return true;
    }

    // True when the file was there and is gone.
    bool Remove(const fs::path& file) {
        std::error_code error;
        // A missing file returns false with no error, so removing something that was not installed
        // adds no problem.
        const bool removed = fs::remove(file, error);
        if (error) {
            result_.Problems.push_back("Cannot remove " + file.string() + ": " + error.message());
            return false;
        }
        return removed;
    }

  private:
    RegistrationResult& result_;
};

// Copies every size of an icon that the program has into the theme; a problem when it has none.
bool CopyIcon(Writer& w, const DesktopFolders& folders, const ProgramFiles& program,
              std::string_view source, std::string_view context, std::string_view name,
              RegistrationResult& result) {
    bool any = false;
    std::error_code error;
    for (const int size : AllSizes()) {
        const fs::path from = SourceIcon(program, size, source);
        if (!fs::is_regular_file(from, error)) continue;
        // Records that the program has an icon of this size, not that it was copied: a failed copy
        // is reported by Copy, and the message below is kept for a program folder without the
        // icon.
        any = true;
        w.Copy(from, ThemeIcon(folders, size, context, name));
    }
    if (!any)
        result.Problems.push_back("No icon \"" + std::string(source) + "\" found in " +
                                  program.IconFolder.string());
    return any;
}

bool RemoveIcon(Writer& w, const DesktopFolders& folders, std::string_view context,
                std::string_view name) {
    bool any = false;
    // The |= evaluates its right side each time, so the remaining sizes are still removed after
    // the first success.
    for (const int size : AllSizes())
        any |= w.Remove(ThemeIcon(folders, size, context, name));
    return any;
}

// Removes the folders that are empty now among those a registration may have made, deepest
// first; DataHome itself stays.
void RemoveEmptyFolders(const DesktopFolders& folders) {
    std::vector<fs::path> candidates;
    for (const int size : AllSizes()) {
        // The name "x" is a placeholder; only the folder part of the path is used.
        const fs::path icon = ThemeIcon(folders, size, "apps", "x").parent_path();
        candidates.push_back(icon);
        candidates.push_back(icon.parent_path() / "mimetypes");
        // A size's folder comes after its two context folders, and the hicolor and icons folders
        // after the sizes. A parent can only be found empty once its children are gone, so this
        // order must be kept.
        candidates.push_back(icon.parent_path());
    }
    candidates.push_back(Hicolor(folders));
    candidates.push_back(Hicolor(folders).parent_path());
    candidates.push_back(folders.DataHome / "mime" / "packages");
    candidates.push_back(folders.DataHome / "mime");
    candidates.push_back(folders.DataHome / "applications");
    std::error_code error;
    // Folders still holding files, such as other programs' icons, are skipped. Errors are not
    // reported here.
    for (const fs::path& folder : candidates)
        if (fs::is_directory(folder, error) && fs::is_empty(folder, error))
            fs::remove(folder, error);
}

// A missing file and one that cannot be read both give none; StateOf treats them alike. Where the
// difference matters, as in EditMimeapps, the file is read directly.
std::optional<std::string> ReadText(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return std::nullopt;
    return ReadWholeFile(file);
}

// Rewrites mimeapps.list through `edit`; a file that becomes empty is removed.
void EditMimeapps(Writer& w, const DesktopFolders& folders,
                  const std::function<std::string(std::string_view)>& edit,
                  RegistrationResult& result) {
    // An empty ConfigHome leaves the default applications out of the registration.
    if (folders.ConfigHome.empty()) return;
    const fs::path file = MimeappsFile(folders);
    std::error_code error;
    const bool exists = fs::exists(file, error);
    std::string before;
    if (exists) {
        // An existing file that cannot be read ends the edit. Going on with an empty text would
        // replace the user's associations for other programs by this program's lines alone.
        const auto text = ReadWholeFile(file);
        if (!text) {
            result.Problems.push_back("Cannot read " + file.string());
            return;
        }
        before = *text;
    }
    const std::string after = edit(before);
    // An unchanged text is not written, so repeating a registration leaves the file untouched. It
    // also covers a missing file with nothing to add, so the removal below only runs for a file
    // that exists.
    if (after == before) return;
    if (after.empty()) {
        w.Remove(file);
        return;
    }
    w.Write(file, after);
}

}  // namespace

std::span<const FileType> GameFileTypes() {
    return Types;
}

// The extension is given without its dot, as in the table: "pgn" finds the first type, ".pgn"
// finds none and gives nullptr.
const FileType* FindFileType(std::string_view extension) {
    for (const FileType& t : Types)
        if (EqualIgnoringCase(t.Extension, extension)) return &t;
    return nullptr;
}

// The same name serves as the package's file name, the icon's name in the theme and the icon
// element inside the package. The desktop finds the icon only while the last two agree.
std::string TypeIconName(const FileType& type) {
    return std::string(ProgramIconName) + "-" + std::string(type.Extension);
}

std::span<const int> IconSizes() {
    return Sizes;
}

std::optional<DesktopFolders> UserDesktopFolders(
    const std::function<std::optional<std::string>(const char*)>& environment) {
    // Unset, empty and relative values all count as not given; the base directory specification
    // asks for relative paths to be ignored.
    auto absolute = [&](const char* name) -> fs::path {
        const auto value = environment(name);
        if (value && !value->empty() && fs::path(*value).is_absolute()) return *value;
        return {};
    };
    const fs::path home = absolute("HOME");
    DesktopFolders folders;
    folders.DataHome = absolute("XDG_DATA_HOME");
    if (folders.DataHome.empty() && !home.empty()) folders.DataHome = home / ".local" / "share";
    folders.ConfigHome = absolute("XDG_CONFIG_HOME");
    if (folders.ConfigHome.empty() && !home.empty()) folders.ConfigHome = home / ".config";
    // HOME is only needed as the fallback: with both XDG variables set the folders are found
    // without it. If either folder stays unknown there is no result, so callers do not get a
    // half-filled one.
    if (folders.DataHome.empty() || folders.ConfigHome.empty()) return std::nullopt;
    return folders;
}

std::optional<DesktopFolders> UserDesktopFolders() {
    return UserDesktopFolders([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        // Copied at once, because the text getenv points to may change with a later change of the
        // environment.
        return std::string(value);
    });
}

// A path with a dollar sign shows both steps: /opt/a$b is quoted to "/opt/a\$b" and then escaped
// to "/opt/a\\$b". One backslash in the path ends up as four, and a percent sign as two.
std::string DesktopExecArgument(std::string_view path) {
    // 1. The argument quoting of the Exec key, with a literal percent sign doubled (a single
    //    one starts a field code).
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    // 2. The escapes of a string value, which a reader undoes before the quoting (the value
    //    starts with a quote, so no leading blank needs one).
    return EscapeString(quoted);
}

// The field code %F, which the launcher replaces by the chosen files, stays outside the quotes,
// since inside them it would not be expanded. StateOf compares this whole line, so a change to it
// makes existing registrations count as partly registered.
std::string DesktopExecLine(const fs::path& executable) {
    return "Exec=" + DesktopExecArgument(executable.string()) + " %F";
}

// TryExec holds a plain path and not a command line, so it gets the string escapes but no quoting.
std::string DesktopEntryText(const fs::path& executable, std::span<const FileType* const> types) {
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.0\n"
        "Name=Tavlix\n"
        "GenericName=Board Games\n"
        "Comment=Play and study chess, draughts, shogi and other board games\n" +
        DesktopExecLine(executable) + "\n" + "TryExec=" + EscapeString(executable.string()) + "\n" +
        "Icon=" + std::string(ProgramIconName) + "\n" +
        "Terminal=false\n"
        "Categories=Game;BoardGame;\n"
        "Keywords=chess;draughts;checkers;shogi;gomoku;jungle;engine;analysis;PGN;PDN;\n"
        "MimeType=\n";
    // The empty MimeType line above is filled by the function that also updates an existing entry,
    // so both are written in the same form.
    return WithMimeTypes(text, types);
}

// StateOf compares an installed package with this text byte for byte, so a change here turns
// existing registrations into partial ones until they are written again. The type's fields go into
// the XML as they are, so the table must not hold characters that XML requires to be escaped.
std::string MimePackageText(const FileType& type) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        std::string(type.MimeType) + "\">\n" + "    <comment>" + std::string(type.Description) +
        "</comment>\n";
    if (!type.Alias.empty()) text += "    <alias type=\"" + std::string(type.Alias) + "\"/>\n";
    text += "    <icon name=\"" + TypeIconName(type) + "\"/>\n" + "    <glob pattern=\"*." +
            std::string(type.Extension) + "\"/>\n" + "  </mime-type>\n</mime-info>\n";
    return text;
}

std::string WithDefaultApplication(std::string_view mimeapps,
                                   std::span<const std::string_view> mimeTypes,
                                   std::string_view desktopId) {
    bool endsWithBreak = false;
    std::vector<std::string> lines = Lines(mimeapps, endsWithBreak);
    const std::string cr(LineEnd(lines));
    auto range = DefaultsRange(lines);
    if (!range) {
        // A new section at the end, set off by an empty line.
        if (!lines.empty() && !IsBlank(lines.back())) lines.push_back(cr);
        lines.push_back(std::string(DefaultSection) + cr);
        // The new section consists of its header alone, so the search finds no key and the first
        // type is inserted right behind the header.
        range = std::make_pair(lines.size() - 1, lines.size());
    }
    auto [first, end] = *range;
    for (const std::string_view type : mimeTypes) {
        const std::string id(desktopId);
        if (const auto at = KeyLine(lines, first, end, type)) {
            KeyValueLine line(lines[*at]);
            std::vector<std::string> entries = Entries(line.Value);
            // Already the first choice: the line stays as it is, which makes a second call with
            // the same types return the same text.
            if (!entries.empty() && entries.front() == id) continue;
            if (std::find(entries.begin(), entries.end(), id) != entries.end()) {
                // The program was listed further back. Removing each occurrence before inserting
                // it in front keeps it from appearing twice.
                std::erase(entries, id);
                entries.insert(entries.begin(), id);
                line.Value = JoinEntries(entries);
            } else {
                // In front of what was there, which stays as it was written.
                line.Value = id + ";" + line.Value;
            }
            lines[*at] = line.Text();
            continue;
        }
        // After the section's last line that is not empty.
        size_t insert = end;
        // Blank lines that separate this section from the next stay behind the new line. With the
        // header at 4, a key at 5, a blank line at 6 and the next header at 7, the insertion point
        // moves from 7 to 6. The bound stops it right after the header.
        while (insert > first + 1 && IsBlank(lines[insert - 1]))
            --insert;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert),
                     std::string(type) + "=" + id + ";" + cr);
        // The section has grown by one line; without this the next type would be searched and
        // inserted in a range that is one line short.
        ++end;
    }
    return Join(lines, endsWithBreak);
}

std::string WithoutDefaultApplication(std::string_view mimeapps,
                                      std::span<const std::string_view> mimeTypes,
                                      std::string_view desktopId) {
    bool endsWithBreak = false;
    std::vector<std::string> lines = Lines(mimeapps, endsWithBreak);
    const auto range = DefaultsRange(lines);
    // Returned as it came, so that EditMimeapps sees no change and writes nothing.
    if (!range) return std::string(mimeapps);
    auto [first, end] = *range;
    const std::string id(desktopId);
    bool changed = false;
    for (const std::string_view type : mimeTypes) {
        const auto at = KeyLine(lines, first, end, type);
        if (!at) continue;
        KeyValueLine line(lines[*at]);
        std::vector<std::string> entries = Entries(line.Value);
        if (std::find(entries.begin(), entries.end(), id) == entries.end()) continue;
        changed = true;
        // With the program in front, only its own text is cut off and the rest keeps the user's
        // spelling: "id;other.desktop" becomes "other.desktop". If it stands elsewhere, the list
        // is rebuilt from its entries.
        if (line.Value.starts_with(id + ";")) {
            line.Value.erase(0, id.size() + 1);  // exactly what was put in front
        } else {
            std::erase(entries, id);
            line.Value = JoinEntries(entries);
        }
        // A line whose only entry was the program goes entirely, and the section's end moves up
        // with it so that later types are searched in the right range.
        if (Entries(line.Value).empty()) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
            --end;
        } else {
            lines[*at] = line.Text();
        }
    }
    // Without a removed entry the original text is returned, so a section that was already empty
    // beforehand is not taken out.
    if (!changed) return std::string(mimeapps);
    // A section left without a line of its own goes, with the empty line that set it off at
    // the end of the file.
    const bool empty = std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(first + 1),
                                   lines.begin() + static_cast<std::ptrdiff_t>(end),
                                   [](const std::string& l) { return IsBlank(l); });
    if (empty) {
        // Must be determined before the erase, which changes the number of lines.
        const bool last = end == lines.size();
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
        if (last && !lines.empty() && IsBlank(lines.back())) lines.pop_back();
        // The empty text tells EditMimeapps to delete the file.
        if (lines.empty()) return {};
    }
    return Join(lines, endsWithBreak);
}

std::vector<std::string> DefaultApplications(std::string_view mimeapps, std::string_view mimeType) {
    bool endsWithBreak = false;
    const std::vector<std::string> lines = Lines(mimeapps, endsWithBreak);
    const auto range = DefaultsRange(lines);
    if (!range) return {};
    const auto at = KeyLine(lines, range->first, range->second, mimeType);
    if (!at) return {};
    // The entries keep the file's order, the preferred application first. They are copies, so they
    // outlast the temporary line.
    return Entries(KeyValueLine(lines[*at]).Value);
}

std::string_view StateText(RegistrationState state) {
    switch (state) {
        case RegistrationState::Registered:
            return "registered";
        case RegistrationState::PartlyRegistered:
            return "partly registered";
        case RegistrationState::NotRegistered:
            // Shares the final return, which also gives a value to a state outside the
            // enumeration.
            break;
    }
    return "not registered";
}

// Only the package's existence counts, not its content; StateOf checks that. The types come in
// table order, so the entry's MimeType line does not depend on the order in which they were
// registered.
std::vector<const FileType*> RegisteredFileTypes(const DesktopFolders& folders) {
    std::vector<const FileType*> types;
    std::error_code error;
    for (const FileType& t : Types)
        if (fs::exists(PackageFile(folders, t), error)) types.push_back(&t);
    return types;
}

RegistrationState StateOf(const DesktopFolders& folders, const ProgramFiles& program,
                          const FileType& type) {
    const auto package = ReadText(PackageFile(folders, type));
    // The content must match exactly, so a package with other text makes the type partly
    // registered.
    const bool packageOk = package && *package == MimePackageText(type);

    bool listed = false;
    bool entryOk = false;
    if (const auto entry = ReadText(DesktopFile(folders))) {
        const std::vector<std::string> listedTypes =
            Entries(EntryValue(*entry, "MimeType").value_or(""));
        listed =
            std::find(listedTypes.begin(), listedTypes.end(), type.MimeType) != listedTypes.end();
        // Both sides are in escaped form. If the program has moved to another path, the lines
        // differ and the type counts as partly registered.
        entryOk = listed && "Exec=" + EntryValue(*entry, "Exec").value_or("") ==
                                DesktopExecLine(program.Executable);
    }
    // Package and entry alone decide this case: leftover icons or default-application lines do not
    // make a type partly registered.
    if (!package && !listed) return RegistrationState::NotRegistered;

    // Every icon size the program has must be in the theme.
    bool iconsOk = true;
    std::error_code error;
    for (const int size : AllSizes()) {
        // A size the program does not ship is not expected in the theme.
        if (fs::exists(SourceIcon(program, size, type.Extension), error) &&
            !fs::exists(ThemeIcon(folders, size, "mimetypes", TypeIconName(type)), error))
            iconsOk = false;
    }
    bool defaultOk = true;
    if (!folders.ConfigHome.empty()) {
        const std::string mimeapps = ReadText(MimeappsFile(folders)).value_or("");
        for (const std::string_view name : MimeNames(type)) {
            const std::vector<std::string> apps = DefaultApplications(mimeapps, name);
            // The program must come first for the main type and for the alias. Another application
            // in front, or a missing mimeapps.list, gives partly registered.
            if (apps.empty() || apps.front() != DesktopFileName) defaultOk = false;
        }
    }
    return packageOk && entryOk && iconsOk && defaultOk ? RegistrationState::Registered
                                                        : RegistrationState::PartlyRegistered;
}

RegistrationResult RegisterFileTypes(const DesktopFolders& folders, const ProgramFiles& program,
                                     std::span<const FileType* const> types) {
    RegistrationResult result;
    Writer w(result);
    // 1. The types, each with its package and icons.
    for (const FileType* type : types) {
        // Flags are set only by a successful write and kept by |=, so one failing type does not
        // hide the change made by another.
        result.MimeChanged |= w.Write(PackageFile(folders, *type), MimePackageText(*type));
        result.IconsChanged |= CopyIcon(w, folders, program, type->Extension, "mimetypes",
                                        TypeIconName(*type), result);
    }
    // 2. The program's entry, naming every type registered now, and its icon.
    result.IconsChanged |=
        CopyIcon(w, folders, program, ProgramIconName, "apps", ProgramIconName, result);
    // Read back from the disk, so this must follow the package writes above. If pgn was registered
    // earlier and fen is registered now, the entry names both; using only the given types would
    // drop pgn from it.
    const std::vector<const FileType*> registered = RegisteredFileTypes(folders);
    result.DesktopChanged |=
        w.Write(DesktopFile(folders), DesktopEntryText(program.Executable, registered));
    // 3. The program as the first default application of the types.
    std::vector<std::string_view> names;
    // Only the given types are put in front again; a default the user has since changed for
    // another registered type is respected.
    for (const FileType* type : types)
        for (const std::string_view name : MimeNames(*type))
            names.push_back(name);
    EditMimeapps(
        w, folders,
        [&](std::string_view text) { return WithDefaultApplication(text, names, DesktopFileName); },
        result);
    return result;
}

RegistrationResult UnregisterFileTypes(const DesktopFolders& folders,
                                       std::span<const FileType* const> types) {
    RegistrationResult result;
    Writer w(result);
    std::vector<std::string_view> names;
    for (const FileType* type : types) {
        // Has to come before the remaining types are read below, since a package still present
        // would keep its type in the entry.
        result.MimeChanged |= w.Remove(PackageFile(folders, *type));
        result.IconsChanged |= RemoveIcon(w, folders, "mimetypes", TypeIconName(*type));
        for (const std::string_view name : MimeNames(*type))
            names.push_back(name);
    }
    EditMimeapps(
        w, folders,
        [&](std::string_view text) {
            return WithoutDefaultApplication(text, names, DesktopFileName);
        },
        result);
    // The entry keeps the types still registered; without any it goes with the program's icon.
    const std::vector<const FileType*> remaining = RegisteredFileTypes(folders);
    const fs::path entryFile = DesktopFile(folders);
    if (remaining.empty()) {
        result.DesktopChanged |= w.Remove(entryFile);
        result.IconsChanged |= RemoveIcon(w, folders, "apps", ProgramIconName);
    } else if (const auto entry = ReadText(entryFile)) {
        // Only the MimeType line is renewed, so other lines, Exec among them, stay as they are.
        // After removing pgn from pgn and pdn, the line reads
        // "MimeType=application/x-tavlix-pdn;".
        const std::string updated = WithMimeTypes(*entry, remaining);
        if (updated != *entry) result.DesktopChanged |= w.Write(entryFile, updated);
    }
    // Comes last, because the folders can only be empty once the packages, icons and entry are
    // gone.
    RemoveEmptyFolders(folders);
    return result;
}

}  // namespace tvx::support
