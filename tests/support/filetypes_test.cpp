// Registration of the game file types with the desktop: the texts written (desktop entry,
// MIME packages, mimeapps.list edits) and the files written into and removed from a user's
// data and config folders, here temporary folders.

#include "support/filetypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using tvx::support::DesktopFolders;
using tvx::support::FileType;
using tvx::support::ProgramFiles;
using tvx::support::RegistrationState;

// How a reader of the desktop entry format takes an Exec value apart: first the escapes of a
// string value, then the arguments with their quoting, then "%%" as a literal percent sign.
// Field codes (a single "%" and a letter) are returned as they are.
std::vector<std::string> ExecArguments(const std::string& value) {
    // First pass, on the escapes of the value as stored. The text \\$HOME (two backslashes)
    // becomes \$HOME here, and the second pass then turns \$ into a plain dollar sign. Running the
    // passes the other way round would not recover the path.
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape, so the bounds check lets it
        // through as an ordinary character instead of reading past the end.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            // Apart from the four letters, an escaped character stands for itself, which is how a
            // doubled backslash becomes a single one.
            unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            unescaped += value[i];
        }
    }
    // Second pass, splitting at blanks outside quotes. inArgument is kept apart from current
    // because a quoted argument may be empty: "" must still give one argument although current
    // holds nothing.
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            // Inside quotes a backslash makes the next character literal, so an escaped quote does
            // not close the argument. Outside quotes a backslash has no such meaning and is copied
            // like other characters.
            if (c == '\\' && i + 1 < unescaped.size()) {
                current += unescaped[++i];
            } else if (c == '"') {
                // The closing quote does not finish the argument. That happens at the next blank
                // or at the end of the text, so characters directly after the quote would still
                // join it.
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = inArgument = true;
        } else if (c == ' ') {
            // Several blanks in a row yield no empty arguments, since inArgument is already false
            // after the first one.
            if (inArgument) args.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no blank after it, so it is added here.
    if (inArgument) args.push_back(current);
    for (std::string& a : args) {
        std::string out;
        for (size_t i = 0; i < a.size(); ++i) {
            out += a[i];
            // The first percent sign has been copied and its twin is skipped: 100%% gives 100%,
            // while %F passes unchanged. Doing this after the split keeps the field code
            // distinguishable in the argument it belongs to.
            if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
        }
        a = out;
    }
    return args;
}

// Checks the quoting in two ways: against texts written out by hand, and by reading the result
// back with ExecArguments. One backslash in a folder name becomes two by quoting and four by the
// string escapes; the reader goes from four to two to one.
TEST(FileTypes, ExecArgumentQuotesEveryFolderName) {
    // The expected texts follow the desktop entry rules by hand: quotes around, a backslash
    // before '"', '`', '$' and '\', '%' doubled, and every backslash doubled once more.
    struct Case {
        std::string Path;
        std::string Written;
    };
    const Case cases[] = {
        {"/usr/lib/tavlix/tavlix", R"("/usr/lib/tavlix/tavlix")"},
        {"/home/anna/My Games/tavlix", R"("/home/anna/My Games/tavlix")"},
        {"/opt/$HOME \"q\" 100%/tavlix", R"("/opt/\\$HOME \\"q\\" 100%%/tavlix")"},
        {"/opt/back\\slash/`tick`/tavlix", R"("/opt/back\\\\slash/\\`tick\\`/tavlix")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tvx::support::DesktopExecArgument(c.Path), c.Written) << c.Path;
        // The field code is appended after the quoted path as a second argument. Getting exactly
        // two back shows that the quotes close where they should and that a blank in the path does
        // not split it.
        const auto args = ExecArguments(tvx::support::DesktopExecArgument(c.Path) + " %F");
        ASSERT_EQ(args.size(), 2u) << c.Path;
        EXPECT_EQ(args[0], c.Path);
        EXPECT_EQ(args[1], "%F");
    }
    // Characters a shell or the format would take apart, all in one name.
    const std::string nasty = "/opt/a b;c&d|e<f>g*h?i#j(k)l'm~n\tq\nr=s[t]/tavlix";
    const auto args = ExecArguments(tvx::support::DesktopExecArgument(nasty));
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], nasty);
    // The entry is read line by line, so a raw line break in the name would cut the Exec line in
    // two. It has to be written as an escape, which the comparison above has already turned back
    // into the line break.
    EXPECT_EQ(tvx::support::DesktopExecArgument(nasty).find('\n'), std::string::npos);
}

// Pins the order of the table as well as its texts: the checks below take the PGN row as types[0]
// and the EPD row as types[3].
TEST(FileTypes, FourRowsWithTheirDescriptions) {
    const auto types = tvx::support::GameFileTypes();
    ASSERT_EQ(types.size(), 4u);
    const std::pair<const char*, const char*> rows[] = {
        {"pgn", "Portable Game Notation"},
        {"pdn", "Portable Draughts Notation"},
        {"fen", "Fortysh-Edward Notation"},
        {"epd", "Enhaced Position Description"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(types[i].Extension, rows[i].first);
        EXPECT_EQ(types[i].Description, rows[i].second);
        const std::string package = tvx::support::MimePackageText(types[i]);
        EXPECT_NE(package.find("<glob pattern=\"*." + std::string(rows[i].first) + "\"/>"),
                  std::string::npos);
        EXPECT_NE(package.find("<comment>" + std::string(rows[i].second) + "</comment>"),
                  std::string::npos);
        EXPECT_NE(package.find("<icon name=\"tavlix-" + std::string(rows[i].first) + "\"/>"),
                  std::string::npos);
    }
    // PGN is the freedesktop database's type, known by its older name too.
    EXPECT_NE(tvx::support::MimePackageText(types[0]).find(
                  "<mime-type type=\"application/vnd.chess-pgn\">"),
              std::string::npos);
    EXPECT_NE(
        tvx::support::MimePackageText(types[0]).find("<alias type=\"application/x-chess-pgn\"/>"),
        std::string::npos);
    // Compares addresses, not contents: the lookup must return the row of the shared table itself.
    // The capital letters show that it ignores case, and an extension without a row gives nullptr.
    EXPECT_EQ(tvx::support::FindFileType("EPD"), &types[3]);
    EXPECT_EQ(tvx::support::FindFileType("dat"), nullptr);
}

TEST(FileTypes, DesktopFoldersFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> Env;
        // The data folder comes first, the config folder second. No value means that no folders
        // can be determined, as when HOME is missing and only one of the two variables is set.
        std::optional<std::pair<std::string, std::string>> Expected;
    };
    const Case cases[] = {
        {{{"HOME", "/home/a"}}, std::make_pair("/home/a/.local/share", "/home/a/.config")},
        {{{"HOME", "/home/a"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
         std::make_pair("/d", "/c")},
        // Relative or empty values do not count.
        {{{"HOME", "/home/a"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CONFIG_HOME", ""}},
         std::make_pair("/home/a/.local/share", "/home/a/.config")},
        {{}, std::nullopt},
        {{{"XDG_DATA_HOME", "/d"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The variables come from a callback that reads the case's map, so the process environment
        // has no influence on the result. An absent name gives nullopt, while a variable set to an
        // empty text is passed on as such; the third case needs that difference.
        const auto folders =
            tvx::support::UserDesktopFolders([&](const char* name) -> std::optional<std::string> {
                const auto it = c.Env.find(name);
                if (it == c.Env.end()) return std::nullopt;
                return it->second;
            });
        // Stops the test on a mismatch, because the comparisons below dereference both optionals
        // and rely on them being filled together.
        ASSERT_EQ(folders.has_value(), c.Expected.has_value());
        if (!folders) continue;
        EXPECT_EQ(folders->DataHome, c.Expected->first);
        EXPECT_EQ(folders->ConfigHome, c.Expected->second);
    }
}

TEST(FileTypes, DefaultApplicationsKeepTheOtherLinesAndComeOffExactly) {
    const std::string_view types[] = {"application/vnd.chess-pgn", "application/x-tavlix-fen"};
    // One text for each situation an edit can meet: an empty file, a file without the section, a
    // section that already names a default and is followed by another section, CR LF line ends,
    // and a last line without a line end.
    const std::string originals[] = {
        "",
        "[Added Associations]\ntext/plain=gedit.desktop;\n",
        "# mine\n[Default Applications]\napplication/vnd.chess-pgn=other.desktop\n"
        "text/html=firefox.desktop;\n\n[Added Associations]\nimage/png=eog.desktop;\n",
        "[Default Applications]\r\ntext/plain=gedit.desktop;\r\n",
        "[Default Applications]\ntext/plain=a.desktop",
    };
    for (const std::string& original : originals) {
        const std::string with =
            tvx::support::WithDefaultApplication(original, types, "tavlix.desktop");
        for (const std::string_view type : types) {
            const auto apps = tvx::support::DefaultApplications(with, type);
            // Must stop the test here, since front() on an empty list is undefined.
            ASSERT_FALSE(apps.empty()) << original;
            EXPECT_EQ(apps.front(), "tavlix.desktop") << original;
        }
        // Every line of the original is still there, the program aside.
        std::string others = with;
        // The erased text "tavlix.desktop;" is 15 characters long. The loop needs no step of its
        // own because each erase shortens the text until the search fails. Where the program was
        // put before another default, the erase restores the original line, such as
        // application/vnd.chess-pgn=other.desktop.
        for (size_t at; (at = others.find("tavlix.desktop;")) != std::string::npos;)
            others.erase(at, 15);
        std::istringstream lines(original);
        // getline splits at LF only, so in the CR LF text each line keeps its CR and the search
        // checks that too.
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(others.find(line), std::string::npos) << line;
        // Twice is once.
        EXPECT_EQ(tvx::support::WithDefaultApplication(with, types, "tavlix.desktop"), with);
        // The removal has to be exact to the byte: a section that was added disappears again, and
        // the text that ended without a line end must end that way once more.
        EXPECT_EQ(tvx::support::WithoutDefaultApplication(with, types, "tavlix.desktop"), original)
            << with;
    }
    // Where the lines go: a default stays second in line, new keys end the section before its
    // empty line, and lines added to a file of CR LF lines end the same way.
    EXPECT_EQ(tvx::support::WithDefaultApplication(originals[2], types, "tavlix.desktop"),
              "# mine\n[Default Applications]\n"
              "application/vnd.chess-pgn=tavlix.desktop;other.desktop\n"
              "text/html=firefox.desktop;\napplication/x-tavlix-fen=tavlix.desktop;\n\n"
              "[Added Associations]\nimage/png=eog.desktop;\n");
    EXPECT_EQ(tvx::support::WithDefaultApplication(originals[1], types, "tavlix.desktop"),
              "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
              "application/vnd.chess-pgn=tavlix.desktop;\n"
              "application/x-tavlix-fen=tavlix.desktop;\n");
    EXPECT_EQ(tvx::support::WithDefaultApplication(originals[3], types, "tavlix.desktop"),
              "[Default Applications]\r\ntext/plain=gedit.desktop;\r\n"
              "application/vnd.chess-pgn=tavlix.desktop;\r\n"
              "application/x-tavlix-fen=tavlix.desktop;\r\n");
    // The program listed but not first moves to the front, and leaves the others when removed.
    const std::string later =
        "[Default Applications]\napplication/x-tavlix-fen=a.desktop;tavlix.desktop;\n";
    const std::string_view fen[] = {"application/x-tavlix-fen"};
    const std::string first = tvx::support::WithDefaultApplication(later, fen, "tavlix.desktop");
    EXPECT_EQ(first,
              "[Default Applications]\napplication/x-tavlix-fen=tavlix.desktop;a.desktop;\n");
    // The earlier second place is not remembered: after moving to the front and being removed, the
    // program is gone from the list altogether. The exact way back tested above holds for texts
    // that did not name it beforehand.
    EXPECT_EQ(tvx::support::WithoutDefaultApplication(first, fen, "tavlix.desktop"),
              "[Default Applications]\napplication/x-tavlix-fen=a.desktop;\n");
}

// ---- Files in a user's folders ----

struct TempFolder {
    fs::path Path;
    TempFolder() {
        // The process number and the test name together keep tests that run at the same time
        // apart. The name comes from the running test, so a TempFolder has to be created inside a
        // test body; outside one there is no current test to ask.
        Path = fs::temp_directory_path() /
               ("tavlix-filetypes-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process number may have left, so that the test
        // starts from an empty folder.
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempFolder() {
        // The overload with an error code does not throw. An exception leaving a destructor would
        // end the whole test program.
        std::error_code ignored;
        fs::remove_all(Path, ignored);
    }
};

// Creates the parent folders and replaces an existing file. The stream is a temporary that closes
// at the end of its statement, so the content is on disk before the function returns and the code
// under test can read it.
void WriteFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// A missing file reads as an empty text, just like an empty file. Where the difference matters,
// the tests ask fs::exists or list the folder.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file beneath a folder, relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    // A folder that was not created counts as empty, where the iterator would throw.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no defined order, so the list is sorted; expected lists must be in
    // the same order.
    std::sort(files.begin(), files.end());
    return files;
}

// Only for extensions that are in the table: for others the lookup gives nullptr, which is
// dereferenced here.
const FileType& Type(const char* extension) {
    return *tvx::support::FindFileType(extension);
}

struct Desktop {
    // Must stay the first member. Folders and Program take their paths from it during
    // initialisation, which follows the order of declaration, and it is destroyed last.
    TempFolder Temp;
    DesktopFolders Folders{Temp.Path / "data", Temp.Path / "config"};
    // A program folder with blanks and a dollar sign in its name, and a few of its icons.
    ProgramFiles Program{Temp.Path / "My $Games" / "tavlix",
                         Temp.Path / "My $Games" / "Graphics" / "Icons"};
    Desktop() {
        // There is no epd icon in this set, and the test of a registration with a missing icon
        // depends on that.
        for (const char* name : {"tavlix", "pgn", "pdn", "fen"}) {
            WriteFile(Program.IconFolder / (std::string(name) + ".svg"),
                      std::string("<svg ") + name);
            // The content names its source, for example "pgn48", so a test can tell from an
            // installed icon which file it was copied from.
            for (const int size : {16, 48})
                WriteFile(
                    Program.IconFolder / (std::string(name) + "-" + std::to_string(size) + ".png"),
                    std::string(name) + std::to_string(size));
        }
    }
    RegistrationState State(const char* extension) const {
        return tvx::support::StateOf(Folders, Program, Type(extension));
    }
};

// A user's file with a different default for PGN and, for FEN, an entry in another section. That
// last line must neither count as a default nor be changed by a registration.
const char* const OtherMimeapps =
    "[Default Applications]\n"
    "application/vnd.chess-pgn=scid.desktop;\n"
    "text/plain=gedit.desktop;\n"
    "\n"
    "[Added Associations]\n"
    "application/x-tavlix-fen=xboard.desktop;\n";

// Follows one set of folders through its whole life: two types registered, a third added, one
// removed, then the rest. Each stage builds on the files left by the one before, so the order of
// the steps matters.
TEST(FileTypes, RegisterWritesEveryPieceAndUnregisterTakesThemAway) {
    Desktop d;
    WriteFile(d.Folders.ConfigHome / "mimeapps.list", OtherMimeapps);
    const FileType* pgnFen[] = {&Type("pgn"), &Type("fen")};
    const auto registered = tvx::support::RegisterFileTypes(d.Folders, d.Program, pgnFen);
    // The message after << is evaluated only if the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(registered.Problems.empty()) << registered.Problems.front();
    EXPECT_TRUE(registered.MimeChanged && registered.DesktopChanged && registered.IconsChanged);

    const fs::path data = d.Folders.DataHome;
    const std::vector<std::string> expected = {
        "applications/tavlix.desktop",
        "icons/hicolor/16x16/apps/tavlix.png",
        "icons/hicolor/16x16/mimetypes/tavlix-fen.png",
        "icons/hicolor/16x16/mimetypes/tavlix-pgn.png",
        "icons/hicolor/48x48/apps/tavlix.png",
        "icons/hicolor/48x48/mimetypes/tavlix-fen.png",
        "icons/hicolor/48x48/mimetypes/tavlix-pgn.png",
        "icons/hicolor/scalable/apps/tavlix.svg",
        "icons/hicolor/scalable/mimetypes/tavlix-fen.svg",
        "icons/hicolor/scalable/mimetypes/tavlix-pgn.svg",
        "mime/packages/tavlix-fen.xml",
        "mime/packages/tavlix-pgn.xml",
    };
    // Compares the complete list, so a surplus file fails as surely as a missing one.
    EXPECT_EQ(FilesBelow(data), expected);
    EXPECT_EQ(ReadFile(data / "icons/hicolor/48x48/mimetypes/tavlix-pgn.png"), "pgn48");
    EXPECT_EQ(ReadFile(data / "mime/packages/tavlix-fen.xml"),
              tvx::support::MimePackageText(Type("fen")));

    const std::string entry = ReadFile(data / "applications/tavlix.desktop");
    for (const std::string line :
         {"[Desktop Entry]", "Type=Application", "Name=Tavlix", "Icon=tavlix",
          "Categories=Game;BoardGame;",
          "Keywords=chess;draughts;checkers;shogi;gomoku;jungle;engine;analysis;PGN;PDN;",
          "MimeType=application/vnd.chess-pgn;application/x-chess-pgn;application/x-tavlix-fen;"})
        EXPECT_NE(entry.find(line + "\n"), std::string::npos) << line;
    const size_t exec = entry.find("\nExec=");
    ASSERT_NE(exec, std::string::npos);
    // The search text with its leading line break is 6 characters long, so the value starts at
    // exec + 6. The end is searched from exec + 1 to pass over that line break. With exec at 100
    // and the next line break at 150, the value is the 44 characters from 106.
    const std::string execValue = entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6);
    // The program folder has blanks and a dollar sign in its name, so this also takes the quoting
    // through a real entry file and back.
    EXPECT_EQ(ExecArguments(execValue),
              (std::vector<std::string>{d.Program.Executable.string(), "%F"}));

    // The other applications' lines stay; the program comes first for its types.
    const std::string mimeapps = ReadFile(d.Folders.ConfigHome / "mimeapps.list");
    // PGN has two type names and each gets its own default. Keys that were absent go to the end of
    // the section, before its empty line.
    EXPECT_EQ(mimeapps,
              "[Default Applications]\n"
              "application/vnd.chess-pgn=tavlix.desktop;scid.desktop;\n"
              "text/plain=gedit.desktop;\n"
              "application/x-chess-pgn=tavlix.desktop;\n"
              "application/x-tavlix-fen=tavlix.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "application/x-tavlix-fen=xboard.desktop;\n");

    EXPECT_EQ(d.State("pgn"), RegistrationState::Registered);
    EXPECT_EQ(d.State("fen"), RegistrationState::Registered);
    EXPECT_EQ(d.State("pdn"), RegistrationState::NotRegistered);
    EXPECT_EQ(d.State("epd"), RegistrationState::NotRegistered);

    // A second registration adds its type to the entry; a removal keeps the others.
    const FileType* pdn[] = {&Type("pdn")};
    EXPECT_TRUE(tvx::support::RegisterFileTypes(d.Folders, d.Program, pdn).Problems.empty());
    const FileType* pgn[] = {&Type("pgn")};
    // Removal is given no ProgramFiles: it must find what to take away from the desktop folders
    // alone.
    const auto removed = tvx::support::UnregisterFileTypes(d.Folders, pgn);
    EXPECT_TRUE(removed.Problems.empty());
    EXPECT_EQ(d.State("pgn"), RegistrationState::NotRegistered);
    EXPECT_EQ(d.State("pdn"), RegistrationState::Registered);
    EXPECT_EQ(d.State("fen"), RegistrationState::Registered);
    // The types stand in table order, PDN before FEN, although FEN was registered first. The line
    // breaks at both ends pin the whole line, so PGN's two names must be gone.
    EXPECT_NE(ReadFile(data / "applications/tavlix.desktop")
                  .find("\nMimeType=application/x-tavlix-pdn;application/x-tavlix-fen;\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(data / "icons/hicolor/48x48/mimetypes/tavlix-pgn.png"));
    // The program's own icon is shared by its types and stays as long as one of them is
    // registered.
    EXPECT_TRUE(fs::exists(data / "icons/hicolor/48x48/apps/tavlix.png"));

    // The last removal leaves nothing of the program, and the user's file as it was.
    const FileType* pdnFen[] = {&Type("pdn"), &Type("fen")};
    EXPECT_TRUE(tvx::support::UnregisterFileTypes(d.Folders, pdnFen).Problems.empty());
    EXPECT_EQ(FilesBelow(data), std::vector<std::string>{});
    // FilesBelow lists no folders, so this adds that the emptied subfolders are gone too. The data
    // folder itself has to remain, as is_empty throws for a path that does not exist.
    EXPECT_TRUE(fs::is_empty(data));
    EXPECT_EQ(ReadFile(d.Folders.ConfigHome / "mimeapps.list"), OtherMimeapps);
}

// The counterpart to the user's own mimeapps.list above: here no such file exists beforehand, so
// the removal must delete it and not leave an empty one.
TEST(FileTypes, MimeappsMadeByTheRegistrationGoesWithIt) {
    Desktop d;
    const FileType* epd[] = {&Type("epd")};
    const auto result = tvx::support::RegisterFileTypes(d.Folders, d.Program, epd);
    // The test's program has no epd icons: that is told, and the rest is done.
    ASSERT_EQ(result.Problems.size(), 1u);
    EXPECT_NE(result.Problems[0].find("No icon \"epd\""), std::string::npos);
    EXPECT_EQ(tvx::support::DefaultApplications(ReadFile(d.Folders.ConfigHome / "mimeapps.list"),
                                                "application/x-tavlix-epd"),
              std::vector<std::string>{"tavlix.desktop"});
    // An icon the program does not have does not lower the state. The next test shows the other
    // side: an installed icon that the program does have and that has gone missing.
    EXPECT_EQ(d.State("epd"), RegistrationState::Registered);
    tvx::support::UnregisterFileTypes(d.Folders, epd);
    EXPECT_FALSE(fs::exists(d.Folders.ConfigHome / "mimeapps.list"));
    EXPECT_EQ(FilesBelow(d.Folders.DataHome), std::vector<std::string>{});
}

// Disturbs one piece at a time and expects the middle state after each. The steps share one set of
// folders, so the first change is undone before the next is made.
TEST(FileTypes, PartlyRegisteredWhenAPieceIsMissingOrAnotherProgramTookOver) {
    Desktop d;
    const FileType* pgn[] = {&Type("pgn")};
    tvx::support::RegisterFileTypes(d.Folders, d.Program, pgn);
    ASSERT_EQ(d.State("pgn"), RegistrationState::Registered);
    const fs::path mimeapps = d.Folders.ConfigHome / "mimeapps.list";
    const std::string registered = ReadFile(mimeapps);

    // Another program made itself the default.
    const std::string_view names[] = {"application/vnd.chess-pgn"};
    // The other program is put in front and this one stays in the list behind it. Being listed is
    // therefore not enough for the full state; it has to come first.
    WriteFile(mimeapps, tvx::support::WithDefaultApplication(registered, names, "scid.desktop"));
    EXPECT_EQ(d.State("pgn"), RegistrationState::PartlyRegistered);
    WriteFile(mimeapps, registered);
    // Another copy of the program is started for the files.
    ProgramFiles moved = d.Program;
    // Only the copy used for the comparison changes. The files stay as they are, and their desktop
    // entry still starts the old path.
    moved.Executable = "/usr/lib/tavlix/tavlix";
    EXPECT_EQ(tvx::support::StateOf(d.Folders, moved, Type("pgn")),
              RegistrationState::PartlyRegistered);
    // An icon went.
    fs::remove(d.Folders.DataHome / "icons/hicolor/16x16/mimetypes/tavlix-pgn.png");
    EXPECT_EQ(d.State("pgn"), RegistrationState::PartlyRegistered);
    // Registering again repairs it.
    tvx::support::RegisterFileTypes(d.Folders, d.Program, pgn);
    EXPECT_EQ(d.State("pgn"), RegistrationState::Registered);
    // Only the desktop entry's mention left: still partly there, so it can be taken away.
    fs::remove(d.Folders.DataHome / "mime/packages/tavlix-pgn.xml");
    // The icons and the default from the registration just repeated are still in place, so a
    // missing MIME package alone must not read as not registered.
    EXPECT_EQ(d.State("pgn"), RegistrationState::PartlyRegistered);
}

// The registration has to return its problems and not throw, and the change flags must stay false
// for pieces that could not be written.
TEST(FileTypes, AFolderThatCannotBeWrittenIsReportedNotFatal) {
    Desktop d;
    // The data folder is a file: nothing can be made beneath it.
    WriteFile(d.Folders.DataHome, "not a folder");
    const FileType* fen[] = {&Type("fen")};
    const auto result = tvx::support::RegisterFileTypes(d.Folders, d.Program, fen);
    EXPECT_FALSE(result.Problems.empty());
    EXPECT_FALSE(result.MimeChanged);
    EXPECT_FALSE(result.DesktopChanged);
    // Leaves open which of the other two states is given, since the config folder can still be
    // written here.
    EXPECT_NE(d.State("fen"), RegistrationState::Registered);
}

}  // namespace
