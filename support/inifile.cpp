/*
 * Holds a settings text as ordered sections of key and value strings, and evaluates the arithmetic
 * that an integer value may contain. Typed reads go through Find and typed writes through Store,
 * and both load the file on first use; the typed layers above them only convert, clamp or expand
 * the text. Three flags steer the disk traffic: loaded_ says memory may be used, saved_ says
 * nothing is pending, and unreadable_ blocks saving over content that was not read. Parse and Text
 * are the two directions of the file format. Save, or the destructor when changes are pending,
 * writes the whole text at once.
 */
#include "support/inifile.h"

#include "support/file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace tvx::support {

namespace fs = std::filesystem;

// ---- Expression reader ----

namespace {

// A number during evaluation: exact while whole, floating point once that is not possible.
struct Number {
    // Integer counts only while Whole is true and Real only while it is false. Each operation
    // stays exact only when both operands are Whole, so one floating operand makes every later
    // result that uses it floating too.
    bool Whole = true;
    int64_t Integer = 0;
    long double Real = 0;

    long double AsReal() const { return Whole ? static_cast<long double>(Integer) : Real; }
    static Number Of(long double real) { return Number{false, 0, real}; }
};

// Recursive descent over: sum = product {("+"|"-") product}; product = factor {("*"|"/")
// factor}; factor = {"+"|"-"} (number | "(" sum ")"). Nesting is limited so that a hostile
// text cannot exhaust the stack.
class ExpressionReader {
  public:
    // Keeps a view, not a copy: the text must outlive the reader. The position is not reset, so
    // one reader evaluates one text.
    explicit ExpressionReader(std::string_view text) : text_(text) {}

    std::optional<Number> Whole() {
        std::optional<Number> value = Sum();
        SkipBlanks();
        // A valid start is not enough: "5 px" yields 5 from Sum but stops before "p", so the whole
        // text is rejected rather than read as 5.
        if (!value || pos_ != text_.size()) return std::nullopt;
        return value;
    }

  private:
    static constexpr int MaxDepth = 64;

    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    // Skips blanks even when the character does not match, but consumes the character only on a
    // match. Callers can therefore try one operator after another at the same place.
    bool Take(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Accepts a position past the end, which lets Literal look one character ahead. The cast is
    // needed because isdigit is undefined for negative char values.
    bool IsDigit(size_t at) const {
        return at < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at])) != 0;
    }

    // Folding into left as it goes makes operators of equal rank group from the left: "10-4-3" is
    // (10-4)-3 = 3. Product takes its whole chain first, so "2+3*4" adds 12 to 2 and gives 14.
    std::optional<Number> Sum() {
        std::optional<Number> left = Product();
        while (left) {
            if (Take('+')) {
                const std::optional<Number> right = Product();
                if (!right) return std::nullopt;
                left = Add(*left, *right);
            } else if (Take('-')) {
                const std::optional<Number> right = Product();
                if (!right) return std::nullopt;
                left = Subtract(*left, *right);
            } else {
                break;
            }
        }
        return left;
    }

    std::optional<Number> Product() {
        std::optional<Number> left = Factor();
        while (left) {
            if (Take('*')) {
                const std::optional<Number> right = Factor();
                if (!right) return std::nullopt;
                left = Multiply(*left, *right);
            } else if (Take('/')) {
                const std::optional<Number> right = Factor();
                if (!right) return std::nullopt;
                left = Divide(*left, *right);
            } else {
                break;
            }
        }
        return left;
    }

    std::optional<Number> Factor() {
        // Signs and parentheses both recurse through here, so each counts as a level: "-(5)"
        // reaches depth 3. The early return leaves depth_ raised, which does not matter because
        // the failure ends the whole evaluation.
        if (++depth_ > MaxDepth) return std::nullopt;
        std::optional<Number> result;
        if (Take('+')) {
            result = Factor();
        } else if (Take('-')) {
            const std::optional<Number> inner = Factor();
            // Negation is 0 - x, so it shares the overflow handling of Subtract.
            if (inner) result = Subtract(Number{}, *inner);
        } else if (Take('(')) {
            result = Sum();
            if (result && !Take(')')) result.reset();
        } else {
            result = Literal();
        }
        --depth_;
        return result;
    }

    // Digits with "," between digits, then optionally "." and more digits.
    std::optional<Number> Literal() {
        SkipBlanks();
        // A number may start with "." only when a digit follows, so ".5" is accepted and a lone
        // "." is not.
        if (!IsDigit(pos_) && !(pos_ < text_.size() && text_[pos_] == '.' && IsDigit(pos_ + 1)))
            return std::nullopt;
        std::string digits;
        // A comma is taken only between two digits; the size of the groups is not checked.
        // "1,048,576" collects 1048576, while "1,,2" stops after the 1 and is later rejected as
        // having text left over.
        while (IsDigit(pos_) || (pos_ < text_.size() && text_[pos_] == ',' && !digits.empty() &&
                                 IsDigit(pos_ + 1))) {
            if (text_[pos_] != ',') digits += text_[pos_];
            ++pos_;
        }
        std::string fraction;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            while (IsDigit(pos_))
                fraction += text_[pos_++];
        }
        // Without decimals the value is built exactly, and "5." counts as whole too. Once overflow
        // is set, the short circuit leaves n alone and the digits are converted again as floating
        // point below.
        if (fraction.empty()) {
            Number n;
            bool overflow = false;
            for (const char c : digits) {
                overflow = overflow || __builtin_mul_overflow(n.Integer, 10, &n.Integer) ||
                           __builtin_add_overflow(n.Integer, c - '0', &n.Integer);
            }
            if (!overflow) return n;
        }
        const std::string all = (digits.empty() ? "0" : digits) + "." + fraction;
        return Number::Of(std::strtold(all.c_str(), nullptr));
    }

    // The builtin stores a wrapped result even when it reports an overflow, so r is dropped in
    // that case and the sum is redone in floating point. Subtract and Multiply follow the same
    // pattern.
    static Number Add(const Number& a, const Number& b) {
        Number r;
        if (a.Whole && b.Whole && !__builtin_add_overflow(a.Integer, b.Integer, &r.Integer))
            return r;
        return Number::Of(a.AsReal() + b.AsReal());
    }
    static Number Subtract(const Number& a, const Number& b) {
        Number r;
        if (a.Whole && b.Whole && !__builtin_sub_overflow(a.Integer, b.Integer, &r.Integer))
            return r;
        return Number::Of(a.AsReal() - b.AsReal());
    }
    static Number Multiply(const Number& a, const Number& b) {
        Number r;
        if (a.Whole && b.Whole && !__builtin_mul_overflow(a.Integer, b.Integer, &r.Integer))
            return r;
        return Number::Of(a.AsReal() * b.AsReal());
    }
    static std::optional<Number> Divide(const Number& a, const Number& b) {
        // Must come before the remainder test, since an integer remainder by zero is undefined.
        // 6/2 then stays the exact 3, while 7/2 becomes the floating 3.5, which EvaluateInteger
        // rounds to 4.
        if (b.AsReal() == 0) return std::nullopt;
        // INT64_MIN / -1 overflows; the remainder test keeps the exact path for even splits.
        if (a.Whole && b.Whole && !(b.Integer == -1 && a.Integer < -INT64_MAX) &&
            a.Integer % b.Integer == 0)
            return Number{true, a.Integer / b.Integer, 0};
        return Number::Of(a.AsReal() / b.AsReal());
    }

    // The reading position moves only forward: nothing is read twice, and each alternative is
    // chosen from the next character alone.
    std::string_view text_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

std::optional<int64_t> EvaluateInteger(std::string_view text) {
    const std::optional<Number> value = ExpressionReader(text).Whole();
    if (!value) return std::nullopt;
    if (value->Whole) return value->Integer;
    const long double real = value->Real;
    // Very large operands can reach infinity, and infinity minus infinity is not a number; it has
    // no nearest integer.
    if (std::isnan(real)) return std::nullopt;
    // 2^63 exactly; every long double at or above it is out of range.
    constexpr long double Limit = 9223372036854775808.0L;
    // The range is checked before the cast because converting an out-of-range floating value is
    // undefined. "9223372036854775807+1" becomes 2^63 and gives the maximum;
    // "-9223372036854775808" becomes -2^63 and gives exactly the minimum.
    const long double rounded = std::round(real);
    if (rounded >= Limit) return std::numeric_limits<int64_t>::max();
    if (rounded <= -Limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

std::string FormatGroupedInteger(int64_t value) {
    // The magnitude as unsigned, so that the most negative value has one too.
    const uint64_t magnitude =
        value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string text = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the count of digits still to write is a multiple of three: for 16384
        // that is at i = 2, with 3 left, giving "16,384". The i > 0 test keeps "900" from starting
        // with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string KeyFromComponentName(std::string_view componentName) {
    static constexpr std::string_view Prefixes[] = {"DBUTTON", "BUTTON", "COMBOBOX", "EDIT",
                                                    "MEMO"};
    for (const std::string_view prefix : Prefixes) {
        if (componentName.size() < prefix.size()) continue;
        const bool match = std::equal(
            prefix.begin(), prefix.end(), componentName.begin(),
            [](char p, char c) { return p == std::toupper(static_cast<unsigned char>(c)); });
        // Only the prefix goes; digits after it stay, so "Edit1" gives "1", and a name that is
        // just the prefix gives an empty key.
        if (match) return std::string(componentName.substr(prefix.size()));
    }
    // Digits go before the underscore, so "Sound_12" becomes "Sound_" and then "Sound". A name
    // made only of digits ends up empty, hence the tests before back().
    std::string_view key = componentName;
    while (!key.empty() && std::isdigit(static_cast<unsigned char>(key.back())))
        key.remove_suffix(1);
    if (!key.empty() && key.back() == '_') key.remove_suffix(1);
    return std::string(key);
}

// ---- The settings file ----

namespace {

std::string ErrorText(const std::string& what, const fs::path& path, int code) {
    std::string text = what + " " + path.string();
    // Code 0 means the system gave no reason, so none is added.
    if (code != 0) text += ": " + std::string(std::strerror(code));
    return text;
}

bool SameName(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
    // Windows file names do not depend on case.
    const std::string x = a.string(), y = b.string();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) ==
                      std::tolower(static_cast<unsigned char>(q));
           });
#else
    return a == b;
#endif
}

}  // namespace

fs::path TDIniFile::DefaultFileName() {
    std::error_code error;
    // On Linux this link names the running executable. Where it cannot be read, the fixed name in
    // the program directory stands in; it has no extension, so ".ini" is simply appended.
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) exe = ProgramDirectory() / "tavlix";
    exe.replace_extension(".ini");
    return exe;
}

// Touches no disk: the file is read when a value, the sections or the text is first needed.
TDIniFile::TDIniFile(fs::path fileName, fs::path programDirectory, Access access)
    : fileName_(std::move(fileName)), programDir_(std::move(programDirectory)), access_(access) {}

TDIniFile::~TDIniFile() {
    // Writes only when there are pending changes on top of a successful load. Save may call the
    // retry prompt from here, so whatever the prompt refers to must still exist when the settings
    // are destroyed.
    if (loaded_ && !saved_ && !unreadable_ && access_ != Access::Read && !fileName_.empty()) {
        try {
            // An exception leaving a destructor would end the program, so all of them stop here.
            Save();
        } catch (...) {
            // Nothing can be reported from here; the old file is still intact.
        }
    }
}

// Reads again even when already loaded, so values written but not yet saved are dropped.
bool TDIniFile::Load() {
    return LoadFile();
}

// Each pass of the loop is one attempt. A break means success, including the case of no file at
// all; a failed attempt repeats for as long as the retry prompt returns true.
bool TDIniFile::LoadFile() const {
    sections_.clear();
    loaded_ = false;
    unreadable_ = false;
    lastError_.clear();
    for (;;) {
        if (fileName_.empty()) break;  // settings held in memory only
        std::error_code error;
        const bool exists = fs::exists(fileName_, error);
        if (!error && !exists) break;  // no file yet: empty settings
        // A folder of that name opens on some systems and reads as empty: refuse it outright.
        if (!error && fs::is_directory(fileName_, error) && !error)
            error = std::make_error_code(std::errc::is_a_directory);
        // Cleared so that the message below cannot report a code left over from an earlier call.
        errno = 0;
        std::ifstream in(fileName_, std::ios::binary);
        if (in && !error) {
            std::string content((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
            if (!in.bad()) {
                Parse(content);
                break;
            }
        }
        // The file system's own error takes precedence; errno serves only when opening or reading
        // the stream failed.
        lastError_ = ErrorText("Cannot read", fileName_, error ? error.value() : errno);
        if (!retry_ || !retry_(lastError_)) {
            unreadable_ = true;
            return false;
        }
    }
    // Empty settings from a missing file count as saved too, so the destructor creates no file
    // until a value is written.
    loaded_ = true;
    saved_ = true;
    return true;
}

// Clearing unreadable_ lets a later Save replace a file that could not be read before. The text
// counts as saved, so the destructor alone will not write it out unless a value is changed.
void TDIniFile::LoadText(std::string_view text) {
    sections_.clear();
    Parse(text);
    loaded_ = true;
    saved_ = true;
    unreadable_ = false;
    lastError_.clear();
}

// Appends to sections_, so callers clear it first. It is const because loading is triggered by
// const reads and touches only mutable state.
void TDIniFile::Parse(std::string_view text) const {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line;
        for (size_t i = start; i < end; ++i)
            if (text[i] != '\r') line += text[i];
        // Steps over the line break. After a last line without one, start passes the end of the
        // text and the loop stops.
        start = end + 1;
        // Blank lines are not kept; Text puts its own between sections.
        if (line.empty()) continue;
        if (line.front() == '[') {
            std::string name = line.substr(1);
            // The closing bracket is optional: "[Game" and "[Game]" name the same section.
            if (!name.empty() && name.back() == ']') name.pop_back();
            sections_.push_back(Section{std::move(name), {}, false});
            continue;
        }
        if (sections_.empty()) sections_.push_back(Section{"", {}, true});
        // Only the first "=" separates, so "a=b=c" is key "a" with value "b=c". A line without one
        // becomes a key with an empty value, and Text writes it with a "=" at its end.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            sections_.back().Keys.emplace_back(std::move(line), "");
        else
            sections_.back().Keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
}

std::string TDIniFile::Text() const {
    EnsureLoaded();
    std::string text;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        // The blank line comes before every section but the first, so the text neither starts nor
        // ends with one.
        if (s > 0) text += "\r\n";
        if (!section.Headerless) text += "[" + section.Name + "]\r\n";
        for (const auto& [key, value] : section.Keys)
            text += key + "=" + value + "\r\n";
    }
    return text;
}

bool TDIniFile::Save() {
    // Access is checked first, so denied settings do not even read the file.
    if (!CanWrite()) return false;
    if (!EnsureLoaded()) return false;  // never replace a file whose content was not read
    if (fileName_.empty()) {
        lastError_ = "No file name to save the settings to";
        return false;
    }
    // Each reported problem is recorded before the prompt is asked, so LastError holds it even
    // when no prompt is set. On failure saved_ is left as it was, and pending changes stay
    // pending.
    const bool written = WriteWholeFile(fileName_, Text(), [this](const std::string& problem) {
        lastError_ = problem;
        return retry_ && retry_(problem);
    });
    if (!written) return false;
    saved_ = true;
    lastError_.clear();
    return true;
}

bool TDIniFile::EnsureLoaded() const {
    // After a failed load unreadable_ prevents further attempts, or every single read would go to
    // the disk and prompt again. Only Load and LoadText clear it.
    if (!loaded_ && !unreadable_) LoadFile();
    return loaded_;
}

bool TDIniFile::CanRead() const {
    // Refuses write-only settings before loading. Store and Save call EnsureLoaded directly
    // instead, so write-only settings still take in the existing file and keep its other keys.
    if (access_ == Access::Write) {
        DenyAccess();
        return false;
    }
    return EnsureLoaded();
}

bool TDIniFile::CanWrite() {
    if (access_ == Access::Read) {
        DenyAccess();
        return false;
    }
    return true;
}

void TDIniFile::DenyAccess() const {
    lastError_ = fileName_.string() + "\nAccess Denied";
}

const std::vector<TDIniFile::Section>& TDIniFile::Sections() const {
    EnsureLoaded();
    return sections_;
}

std::optional<std::string> TDIniFile::Find(std::string_view section, std::string_view key) const {
    // A refused or failed read looks like a missing key to the caller, so the typed reads then
    // return their defaults; the reason is in LastError.
    if (!CanRead()) return std::nullopt;
    for (const Section& s : sections_) {
        // Tested by the flag and not by the empty name, because a "[]" header also gives a section
        // whose name is empty.
        if (s.Headerless || s.Name != section) continue;
        for (const auto& [name, value] : s.Keys)
            if (name == key) return value;
        return std::nullopt;  // only the first section of a name counts
    }
    return std::nullopt;
}

void TDIniFile::Store(std::string_view section, std::string_view key, std::string value) {
    if (!CanWrite()) return;
    // Loading has to come first: it clears sections_, which would lose the new value, and sets
    // saved_, which would hide the change from the destructor.
    EnsureLoaded();
    saved_ = false;
    const auto found = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) {
        return !s.Headerless && s.Name == section;
    });
    Section* target = nullptr;
    if (found == sections_.end()) {
        sections_.push_back(Section{std::string(section), {}, false});
        // Taken after the append, since growing the vector may move the sections.
        target = &sections_.back();
    } else {
        target = &*found;
    }
    // Replaces the first key of that name, the one Find returns; later duplicates stay as they
    // are.
    for (auto& [name, old] : target->Keys) {
        if (name == key) {
            old = std::move(value);
            return;
        }
    }
    target->Keys.emplace_back(std::string(key), std::move(value));
}

int64_t TDIniFile::ReadInteger(std::string_view section, std::string_view key,
                               int64_t defaultValue) const {
    const std::optional<std::string> text = Find(section, key);
    if (!text) return defaultValue;
    // Text that is present but gives no number, such as an empty value, falls back to the default
    // just like a missing key.
    return EvaluateInteger(*text).value_or(defaultValue);
}

void TDIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
    // The commas written here are accepted again by the expression reader.
    Store(section, key, FormatGroupedInteger(value));
}

std::string TDIniFile::ReadText(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    return Find(section, key).value_or(std::string(defaultValue));
}

void TDIniFile::WriteText(std::string_view section, std::string_view key, std::string_view value) {
    std::string text(value);
    // Parse splits at "\n" and drops "\r", so either one inside a value would not survive a
    // reload. Each is replaced by itself: "\r\n" becomes two blanks.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    Store(section, key, std::move(text));
}

bool TDIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // Goes through the expression reader, so the value is rounded before the test: "0.4" is false
    // and "0.5" is true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TDIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    Store(section, key, value ? "1" : "0");
}

int32_t TDIniFile::ReadInt32(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
    // Clamped before narrowing, so 3,000,000,000 reads as 2,147,483,647 instead of wrapping to a
    // negative number.
    return static_cast<int32_t>(std::clamp<int64_t>(ReadInteger(section, key, defaultValue),
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

uint32_t TDIniFile::ReadUInt32(std::string_view section, std::string_view key,
                               uint32_t defaultValue) const {
    // The clamp runs on the signed 64-bit value, so -5 becomes 0 and not a huge unsigned number.
    return static_cast<uint32_t>(std::clamp<int64_t>(ReadInteger(section, key, defaultValue), 0,
                                                     std::numeric_limits<uint32_t>::max()));
}

uint32_t TDIniFile::ReadColour(std::string_view section, std::string_view key,
                               uint32_t defaultValue) const {
    // The range spans both written forms: -2,147,483,643 and 2,147,483,653 both lie within it and
    // give the same colour.
    const int64_t value = std::clamp<int64_t>(ReadInteger(section, key, defaultValue),
                                              std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<uint32_t>::max());
    return static_cast<uint32_t>(value);  // the signed form wraps to the same 32 bits
}

void TDIniFile::WriteColour(std::string_view section, std::string_view key, uint32_t colour) {
    // Reinterprets the 32 bits as signed: 2,147,483,653 is written as "-2,147,483,643", which
    // ReadColour turns back.
    WriteInteger(section, key, static_cast<int32_t>(colour));
}

std::string TDIniFile::StoredPath(const fs::path& path) const {
    // Works on the text of the paths alone: "." and ".." are resolved, but symbolic links are not
    // followed and neither path has to exist.
    const fs::path full = path.lexically_normal();
    const fs::path base = programDir_.lexically_normal();
    auto f = full.begin();
    for (auto b = base.begin(); b != base.end(); ++b) {
        if (b->empty()) continue;  // the empty last part of a folder ending in a separator
        // Whole path parts are compared, so with the program in "/opt/app",
        // "/opt/app/Sounds/Move.wav" becomes "Sounds/Move.wav" while "/opt/application/a.wav" is
        // kept in full.
        if (f == full.end() || !SameName(*f, *b)) return path.generic_string();
        ++f;
    }
    // The program directory itself is stored in full: its relative form would be empty, and an
    // empty text expands to an empty path.
    if (f == full.end()) return path.generic_string();
    fs::path rest;
    for (; f != full.end(); ++f)
        rest /= *f;
    return rest.generic_string();
}

fs::path TDIniFile::ExpandedPath(std::string_view stored) const {
    std::string text(stored);
    if (text.empty()) return {};
    static constexpr std::string_view SystemRoot = "%SystemRoot%";
    // Replaced before the tests below, so that the resulting folder is then judged by its own
    // start. Only the first occurrence counts, in exactly this case; when the variable is not set
    // the text stays as it is.
    if (const size_t at = text.find(SystemRoot); at != std::string::npos) {
        const char* root = std::getenv("SystemRoot");
        if (root != nullptr) {
            std::string folder(root);
            // Stored text normally continues with its own separator, so a trailing one here would
            // double it. A single character is left alone, as it may be the root.
            while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
                folder.pop_back();
            text.replace(at, SystemRoot.size(), folder);
        }
    }
#ifndef _WIN32
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    if (text.front() == '/' || text.front() == '\\')
        return fs::path(programDir_.root_name().string() + text);
    if (text.size() >= 2 && text[1] == ':') return fs::path(text);
    return programDir_ / text;
}

fs::path TDIniFile::ReadPath(std::string_view section, std::string_view key,
                             std::string_view defaultStored) const {
    const std::optional<std::string> text = Find(section, key);
    // A key that is present but empty gives an empty path, not the default.
    return ExpandedPath(text ? std::string_view(*text) : defaultStored);
}

void TDIniFile::WritePath(std::string_view section, std::string_view key, const fs::path& path) {
    // Passing through StoredPath keeps paths beneath the program directory valid when the whole
    // folder is moved.
    WriteText(section, key, StoredPath(path));
}

void TDIniFile::Exchange(Direction direction, std::string_view section, std::string_view key,
                         bool& value, bool defaultValue) {
    // The default matters only when reading; writing stores the variable's current value even if
    // it equals the default.
    if (direction == Direction::Read)
        value = ReadBool(section, key, defaultValue);
    else
        WriteBool(section, key, value);
}

void TDIniFile::Exchange(Direction direction, std::string_view section, std::string_view key,
                         std::string& value, std::string_view defaultValue) {
    if (direction == Direction::Read)
        value = ReadText(section, key, defaultValue);
    else
        WriteText(section, key, value);
}

}  // namespace tvx::support
