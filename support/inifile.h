#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/keyvalue.h"
#include "support/paths.h"

namespace tvx::support {

// The value of an arithmetic expression over decimal numbers: "+", "-", "*", "/", parentheses
// and signs, with blanks allowed between the parts. A number may group its digits with ","
// ("1,048,576") and have a "." decimal point ("2.5"). Whole numbers are computed exactly;
// a decimal point, a division with a remainder or an overflow switches to floating point, and
// such a result is rounded to the nearest whole number (halves away from zero) and clamped to
// the 64-bit range. None for an empty text, letters, a division by zero or anything left over.
std::optional<int64_t> EvaluateInteger(std::string_view text);

// An integer as the settings file writes it: "," between groups of three digits and a leading
// "-" for negative values ("16,384", "-900").
std::string FormatGroupedInteger(int64_t value);

// The settings key of a menu item, button or edit field, derived from its component name: a
// name starting (in any case) with "DBUTTON", "BUTTON", "COMBOBOX", "EDIT" or "MEMO" loses the
// first of these prefixes that matches; any other name loses its trailing digits and then one
// trailing "_" ("AutomaticNewGame1" -> "AutomaticNewGame", "ButtonGIn" -> "GIn").
std::string KeyFromComponentName(std::string_view componentName);

// The settings file: text sections of "key=value" lines, held in memory as a whole and written
// back as a whole. Every section and key found is kept in its order, including those the
// program does not know, so a load and a save keep them as they were.
//
// Names compare exactly (case and blanks count); a lookup takes the first section of a name and
// in it the first key of a name. Writing a missing key appends it to the end of its section;
// writing to a missing section appends the section to the end of the file.
//
// The file is read on first use. Saving writes the complete content to a temporary file in the
// same folder and then puts it in place of the old file with one rename, so a failed save leaves
// the old file as it was. A failed save asks the retry prompt; without one it gives up.
class TDIniFile final : public KeyValueStore {
  public:
    enum class Access : uint8_t { Read, Write, ReadWrite };
    enum class Direction : uint8_t { Read, Write };

    struct Section {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Keys;
        // Key lines in front of the first section header belong to no section: they are kept
        // in a leading section without a header, which no lookup finds.
        bool Headerless = false;
    };

    // Asked with a description of a failed load or save: true tries again, false gives up.
    using RetryPrompt = std::function<bool(const std::string& problem)>;

    // The settings file of the running program: its executable's path with ".ini" in place of
    // the extension.
    static std::filesystem::path DefaultFileName();

    // Relative paths in the settings are taken relative to programDirectory. An empty file name
    // gives settings held in memory only: they start empty and are never saved.
    explicit TDIniFile(std::filesystem::path fileName,
                       std::filesystem::path programDirectory = ProgramDirectory(),
                       Access access = Access::ReadWrite);
    // Saves when a value was written since the last load or save (and writing is allowed).
    ~TDIniFile() override;
    TDIniFile(const TDIniFile&) = delete;
    TDIniFile& operator=(const TDIniFile&) = delete;

    const std::filesystem::path& FileName() const { return fileName_; }
    const std::filesystem::path& ProgramDir() const { return programDir_; }
    void SetRetryPrompt(RetryPrompt prompt) { retry_ = std::move(prompt); }

    // Memory holds the file's content.
    bool Loaded() const { return loaded_; }
    // Memory and disk agree: set by loading and by saving, cleared by every write of a value.
    bool Saved() const { return saved_; }
    // The last problem: a denied access ("<file name>\nAccess Denied") or a failed load or
    // save; empty when there was none.
    const std::string& LastError() const { return lastError_; }

    // (Re)reads the file; a missing file gives empty settings. False when the file exists but
    // cannot be read after the retry prompt gave up: the settings are then empty, not loaded,
    // and Save refuses to replace the file, whose content was never seen.
    bool Load();
    // Takes the settings from a text in the file's format instead of the disk.
    void LoadText(std::string_view text);
    // The content Save writes.
    std::string Text() const;
    // Writes the settings to disk. True only when the whole file was written and put in place;
    // the saved flag is set then.
    bool Save();

    const std::vector<Section>& Sections() const;
    // The value of the first key of that name in the first section of that name.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    bool Contains(std::string_view section, std::string_view key) const {
        return Find(section, key).has_value();
    }

    // KeyValueStore. A missing key, or a value whose expression gives no number, reads as the
    // default; integers are written grouped ("1,048,576").
    int64_t ReadInteger(std::string_view section, std::string_view key,
                        int64_t defaultValue) const override;
    void WriteInteger(std::string_view section, std::string_view key, int64_t value) override;
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const override;
    // Line breaks in the value are written as blanks: a value stays on its own line.
    void WriteText(std::string_view section, std::string_view key, std::string_view value) override;

    // Booleans are written "0" or "1"; any integer reads, non-zero meaning true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Clamped to the range of 32 bits.
    int32_t ReadInt32(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // Clamped to 0 .. 4,294,967,295.
    uint32_t ReadUInt32(std::string_view section, std::string_view key,
                        uint32_t defaultValue) const;

    // A colour number: red in the low byte, then green, then blue; system colours have the
    // high byte set. Written as a signed 32-bit integer (system colours come out negative);
    // read from either the signed or the unsigned form.
    uint32_t ReadColour(std::string_view section, std::string_view key,
                        uint32_t defaultValue) const;
    void WriteColour(std::string_view section, std::string_view key, uint32_t colour);

    // A path is stored relative to the program directory when it lies beneath it. A stored
    // path expands as follows: "%SystemRoot%" becomes the system folder named by that
    // environment variable; "\" and "/" both separate folders; a path starting with a separator
    // is on the program directory's drive; one with ":" as its second character is taken as it
    // is; any other is relative to the program directory. An empty text stays an empty path.
    std::string StoredPath(const std::filesystem::path& path) const;
    std::filesystem::path ExpandedPath(std::string_view stored) const;
    // The default is given in the stored form (for example "Sounds\Move.wav").
    std::filesystem::path ReadPath(std::string_view section, std::string_view key,
                                   std::string_view defaultStored) const;
    void WritePath(std::string_view section, std::string_view key,
                   const std::filesystem::path& path);

    // Read-or-write of one variable: Direction::Read sets `value` from the settings (or to
    // `defaultValue`), Direction::Write stores `value`. Bytes and 16-bit values are read through
    // the 32-bit range and then kept in their own width.
    void Exchange(Direction direction, std::string_view section, std::string_view key, bool& value,
                  bool defaultValue);
    template <typename Integer>
    void Exchange(Direction direction, std::string_view section, std::string_view key,
                  Integer& value, std::type_identity_t<Integer> defaultValue) {
        static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>);
        if (direction == Direction::Write) {
            WriteInteger(section, key, static_cast<int64_t>(value));
        } else if constexpr (std::is_same_v<Integer, int64_t>) {
            value = ReadInteger(section, key, defaultValue);
        } else if constexpr (std::is_same_v<Integer, uint32_t>) {
            value = ReadUInt32(section, key, defaultValue);
        } else {
            value =
                static_cast<Integer>(ReadInt32(section, key, static_cast<int32_t>(defaultValue)));
        }
    }
    void Exchange(Direction direction, std::string_view section, std::string_view key,
                  std::string& value, std::string_view defaultValue);

  private:
    // Loads on first use; false when reading is not possible.
    bool EnsureLoaded() const;
    bool LoadFile() const;
    bool CanRead() const;
    bool CanWrite();
    void DenyAccess() const;
    void Parse(std::string_view text) const;
    void Store(std::string_view section, std::string_view key, std::string value);

    std::filesystem::path fileName_;
    std::filesystem::path programDir_;
    Access access_;
    RetryPrompt retry_;
    // Loading happens on the first read, which is const for the caller.
    mutable std::vector<Section> sections_;
    mutable bool loaded_ = false;
    mutable bool saved_ = false;
    // A file that exists but could not be read must not be replaced by a save.
    mutable bool unreadable_ = false;
    mutable std::string lastError_;
};

}  // namespace tvx::support
