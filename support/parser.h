#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::support {

// Problems found while reading a text, each with its line and column range (counted from 1).
// A list holds at most MaxMessages: the last place says "Compilation terminated; too many
// errors" and later messages are dropped.
class MessageList {
  public:
    enum class Level : uint8_t { Warning, Error };
    struct Message {
        Level Kind = Level::Error;
        int Line = 0;
        int FirstColumn = 0;
        int LastColumn = 0;
        std::string Text;
    };
    static constexpr size_t MaxMessages = 100;

    void Add(Level level, int line, int firstColumn, int lastColumn, std::string text);
    void Clear() { messages_.clear(); }
    bool Empty() const { return messages_.empty(); }
    size_t Count() const { return messages_.size(); }
    const std::vector<Message>& Messages() const { return messages_; }

    // "[Warning] (3, 5..7): text" / "[Error] ..."
    static std::string Format(const Message& m);
    // Every message formatted, joined with LF ("" without messages).
    std::string Text() const;

  private:
    std::vector<Message> messages_;
};

// A tokenizer over a text held by the caller. Every byte has a class; tokens are words (a word
// character, then word characters and digits), numbers (digits), strings (between double
// quotes on one line, "" standing for one quote), and single characters. Blanks and line breaks
// (CR, LF, CR LF) separate tokens. A byte of class Other is reported and skipped, as is a
// string that meets the end of its line; a UTF-8 byte-order mark at the start of a line is
// skipped silently.
class TDParser {
  public:
    enum class CharClass : uint8_t { Other, Blank, LineBreak, Digit, Word, NumberPrefix, Single };
    enum class TokenKind : uint8_t { End, Word, Number, String, Char };
    struct Token {
        TokenKind Kind = TokenKind::End;
        std::string Text;  // a string's text without its quotes
        int Line = 0;
        int Column = 0;      // of the first character
        int LastColumn = 0;  // of the last character
        size_t Offset = 0;   // of the first character in the text
        size_t EndOffset = 0;

        bool Is(char c) const {
            return Kind == TokenKind::Char && Text.size() == 1 && Text[0] == c;
        }
    };
    using Classes = std::array<CharClass, 256>;

    // The classes for reading games: words also take the at sign, '-', '/', '=', '+', '#'.
    static const Classes& GameClasses();

    TDParser(std::string_view text, MessageList& messages, const Classes& classes = GameClasses());

    // The next token (Kind End at the end of the text).
    Token Next();
    // The text from the current place up to (not including) the next `stop` byte, which is
    // then consumed; to the end of the text when there is none (found tells which). Line
    // breaks inside are counted. For tag values and comments, which are not tokenized.
    std::string_view RawUntil(char stop, bool& found);
    // The text from the current place to the end of its line, without the line break, which
    // is left for the next token. For rest-of-line comments.
    std::string_view RestOfLine();
    // The text not yet read, and a step over `count` bytes of it (line breaks counted): for
    // readers that look at a few characters themselves.
    std::string_view Rest() const { return text_.substr(pos_); }
    void Skip(size_t count);

    bool AtEnd() const { return pos_ >= text_.size(); }
    size_t Offset() const { return pos_; }
    int Line() const { return line_; }
    int Column() const { return static_cast<int>(pos_ - lineStart_) + 1; }

  private:
    // Steps over one byte, counting lines (CR LF is one line break).
    void Advance();

    std::string_view text_;
    MessageList& messages_;
    const Classes& classes_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
};

}  // namespace tvx::support
