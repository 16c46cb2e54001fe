/*
 * Cuts a text held by the caller into tokens on demand and gathers the problems met in a capped
 * message list. Next, RawUntil, RestOfLine and Skip move one shared read position, so a reader can
 * mix them freely, each starting where the last one stopped. Columns are measured in bytes from
 * the start of the current line; code that may pass a line break therefore goes through Advance,
 * which keeps line number and line start in step.
 */
#include "support/parser.h"

#include <cstdio>

namespace tvx::support {

void MessageList::Add(Level level, int line, int firstColumn, int lastColumn, std::string text) {
    if (messages_.size() >= MaxMessages) return;
    // The message that would take the last place keeps its line and columns but loses its own
    // level and text, so even a warning there becomes an error.
    if (messages_.size() == MaxMessages - 1) {
        level = Level::Error;
        text = "Compilation terminated; too many errors";
    }
    messages_.push_back({level, line, firstColumn, lastColumn, std::move(text)});
}

std::string MessageList::Format(const Message& m) {
    return std::string(m.Kind == Level::Warning ? "[Warning]" : "[Error]") + " (" +
           std::to_string(m.Line) + ", " + std::to_string(m.FirstColumn) + ".." +
           std::to_string(m.LastColumn) + "): " + m.Text;
}

std::string MessageList::Text() const {
    std::string text;
    for (const Message& m : messages_) {
        // A formatted message is never empty, so empty text here means the first one.
        if (!text.empty()) text += '\n';
        text += Format(m);
    }
    return text;
}

const TDParser::Classes& TDParser::GameClasses() {
    // Built on first use and kept until the program ends, since parsers hold only a reference to
    // it.
    static const Classes classes = [] {
        Classes c{};
        // Whatever is not named below stays Other, such as '&', '~' and the bytes from 0x80 up,
        // and Next reports it.
        c.fill(CharClass::Other);
        c[' '] = c['\t'] = CharClass::Blank;
        c['\r'] = c['\n'] = CharClass::LineBreak;
        for (int ch = '0'; ch <= '9'; ++ch)
            c[static_cast<size_t>(ch)] = CharClass::Digit;
        for (int ch = 'A'; ch <= 'Z'; ++ch)
            c[static_cast<size_t>(ch)] = c[static_cast<size_t>(ch - 'A' + 'a')] = CharClass::Word;
        for (const char ch : std::string_view("_@-/=+#"))
            c[static_cast<unsigned char>(ch)] = CharClass::Word;
        c['%'] = CharClass::NumberPrefix;
        for (const char ch : std::string_view("$()*,.;^[]{}<>!?:\""))
            c[static_cast<unsigned char>(ch)] = CharClass::Single;
        return c;
    }();
    return classes;
}

// Text, message list and class table are not copied and must outlive the parser.
TDParser::TDParser(std::string_view text, MessageList& messages, const Classes& classes)
    : text_(text), messages_(messages), classes_(classes) {}

void TDParser::Advance() {
    const char c = text_[pos_++];
    if (c == '\n' || (c == '\r' && (pos_ >= text_.size() || text_[pos_] != '\n'))) {
        ++line_;
        lineStart_ = pos_;
    }
}

// Each pass skips blanks, notes where the token starts and branches on the first byte's class. A
// skipped byte starts a new pass with a fresh token, so its position does not leak into the next
// one.
TDParser::Token TDParser::Next() {
    auto cls = [this](size_t i) { return classes_[static_cast<unsigned char>(text_[i])]; };
    for (;;) {
        while (!AtEnd() && (cls(pos_) == CharClass::Blank || cls(pos_) == CharClass::LineBreak))
            Advance();
        Token t;
        t.Line = line_;
        t.Column = Column();
        t.Offset = pos_;
        if (AtEnd()) {
            t.LastColumn = t.Column;
            t.EndOffset = pos_;
            return t;
        }
        const unsigned char first = static_cast<unsigned char>(text_[pos_]);
        switch (cls(pos_)) {
            case CharClass::Word:
                t.Kind = TokenKind::Word;
                // Digits may continue a word but not begin one: "x4" is one word, while "12-3"
                // gives the number 12 and the word "-3".
                while (!AtEnd() && (cls(pos_) == CharClass::Word || cls(pos_) == CharClass::Digit))
                    ++pos_;
                break;
            case CharClass::Digit:
                t.Kind = TokenKind::Number;
                while (!AtEnd() && cls(pos_) == CharClass::Digit)
                    ++pos_;
                break;
            case CharClass::Single:
            case CharClass::NumberPrefix:
                if (first == '"') {
                    // A string: up to the closing quote on the same line; "" is one quote.
                    t.Kind = TokenKind::String;
                    ++pos_;
                    bool closed = false;
                    while (!AtEnd() && cls(pos_) != CharClass::LineBreak) {
                        if (text_[pos_] == '"') {
                            // Looking one byte ahead tells a doubled quote from the closing one:
                            // "a""b" yields a"b, with columns covering all six bytes.
                            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                                t.Text += '"';
                                pos_ += 2;
                                continue;
                            }
                            ++pos_;
                            closed = true;
                            break;
                        }
                        t.Text += text_[pos_++];
                    }
                    t.LastColumn = Column() - 1;
                    t.EndOffset = pos_;
                    // The token is returned all the same, with the text gathered so far; only the
                    // message tells the difference.
                    if (!closed) {
                        messages_.Add(MessageList::Level::Error, t.Line, t.Column, t.LastColumn,
                                      "Unterminated string");
                    }
                    return t;
                }
                t.Kind = TokenKind::Char;
                ++pos_;
                break;
            default: {
                // A UTF-8 byte-order mark where a line starts (files joined one after
                // another each bring theirs) is no text.
                if (pos_ == lineStart_ && text_.substr(pos_).starts_with("\xEF\xBB\xBF")) {
                    pos_ += 3;
                    // The line now starts after the mark, so the first real character gets column
                    // 1.
                    lineStart_ = pos_;
                    continue;
                }
                // A byte no token may hold: reported and skipped.
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", first);
                messages_.Add(MessageList::Level::Error, t.Line, t.Column, t.Column,
                              "Illegal character in input file: '" +
                                  std::string(1, static_cast<char>(first)) + "' ($" + hex + ")");
                ++pos_;
                continue;
            }
        }
        t.Text.assign(text_.substr(t.Offset, pos_ - t.Offset));
        t.LastColumn = Column() - 1;
        t.EndOffset = pos_;
        return t;
    }
}

std::string_view TDParser::RawUntil(char stop, bool& found) {
    const size_t start = pos_;
    while (!AtEnd() && text_[pos_] != stop)
        Advance();
    const std::string_view raw = text_.substr(start, pos_ - start);
    found = !AtEnd();
    // Stepping with Advance keeps the line count right even when the stop byte is itself a line
    // break.
    if (found) Advance();
    return raw;
}

std::string_view TDParser::RestOfLine() {
    const size_t start = pos_;
    while (!AtEnd() && text_[pos_] != '\r' && text_[pos_] != '\n')
        ++pos_;
    return text_.substr(start, pos_ - start);
}

void TDParser::Skip(size_t count) {
    // A count beyond the end just stops there.
    for (; count > 0 && !AtEnd(); --count)
        Advance();
}

}  // namespace tvx::support
