#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace tvx::support {

// Typed access to settings stored as sections of keys. The settings file implements it; code
// that reads or writes its part of the settings (levels, window placements, options) sees only
// this interface, so tests can hand it an in-memory store.
//
// Reading follows the settings file's rules: a missing key, or a value that gives no number,
// yields the default. Narrowing a value to the width of its variable is the caller's business.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    virtual int64_t ReadInteger(std::string_view section, std::string_view key,
                                int64_t defaultValue) const = 0;
    virtual void WriteInteger(std::string_view section, std::string_view key, int64_t value) = 0;
    virtual std::string ReadText(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const = 0;
    virtual void WriteText(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
};

// A store that keeps every value as text in memory. Section and key names compare exactly,
// case and blanks included, as in the settings file. Integers are read as plain decimals with an
// optional
// "-" and optional "," digit grouping (the way the settings file writes them); anything else
// gives the default.
class MemoryKeyValueStore final : public KeyValueStore {
  public:
    int64_t ReadInteger(std::string_view section, std::string_view key,
                        int64_t defaultValue) const override {
        const auto found = values_.find(Name(section, key));
        if (found == values_.end()) return defaultValue;
        std::string digits;
        for (const char c : found->second)
            if (c != ',') digits += c;
        int64_t value = 0;
        const char* end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, value);
        if (error != std::errc{} || stop != end || digits.empty()) return defaultValue;
        return value;
    }
    void WriteInteger(std::string_view section, std::string_view key, int64_t value) override {
        values_[Name(section, key)] = std::to_string(value);
    }
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const override {
        const auto found = values_.find(Name(section, key));
        return found == values_.end() ? std::string(defaultValue) : found->second;
    }
    void WriteText(std::string_view section, std::string_view key,
                   std::string_view value) override {
        values_[Name(section, key)] = std::string(value);
    }

    bool Contains(std::string_view section, std::string_view key) const {
        return values_.contains(Name(section, key));
    }
    void Remove(std::string_view section, std::string_view key) {
        values_.erase(Name(section, key));
    }

  private:
    static std::pair<std::string, std::string> Name(std::string_view section,
                                                    std::string_view key) {
        return {std::string(section), std::string(key)};
    }

    std::map<std::pair<std::string, std::string>, std::string> values_;
};

}  // namespace tvx::support
