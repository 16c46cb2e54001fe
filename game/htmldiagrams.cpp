// HTML diagram pages: page list, templates, diagram markup, solutions and navigation.
#include "game/htmldiagrams.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>

#include "game/tables.h"
#include "game/writer.h"
#include "rules/positiontext.h"
#include "support/text.h"

namespace tvx::game {

namespace {

// The link text that leads from a diagram to its solution ("Solution" in Czech), in UTF-8 as
// the pages declare.
constexpr std::string_view SolutionLinkText =
    "\xC5\x98"
    "e\xC5\xA1"
    "en\xC3\xAD";

// Replaces every occurrence of a placeholder, searching on behind each inserted text, so an
// inserted text is never searched for the same placeholder.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

// A page text in which no later placeholder can be found: its "%" become character
// references.
std::string WithoutPlaceholders(std::string_view html) {
    std::string out;
    for (const char c : html) {
        if (c == '%') {
            out += "&#37;";
        } else {
            out += c;
        }
    }
    return out;
}

// Text from a game, made safe for a page: escaped, and no placeholder left in it.
std::string FromGame(std::string_view text) {
    return WithoutPlaceholders(support::EscapeHtml(text));
}

// A file name as a relative address: every byte outside the letters, digits and "-._~" written
// as "%" and two upper-case hexadecimal digits (file names may hold blanks, "#" or "&"). No
// placeholder can arise from it: they go on with a letter that is not an upper-case hex digit.
std::string AddressOf(std::string_view name) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 15];
        }
    }
    return out;
}

// A link to a file, or to a place in it (`fragment`, with its "#").
std::string Link(std::string_view file, std::string_view text, std::string_view fragment = {}) {
    std::string out = "<a href=\"";
    out += AddressOf(file);
    out += fragment;
    out += "\">";
    out += text;
    out += "</a>";
    return out;
}

bool Known(const std::string& tag) {
    return !tag.empty() && tag != "?";
}

// The label style of the borders: the kind's square names, chess labels for draughts.
int LabelStyle(rules::GameKind kind) {
    const int style = rules::InfoOf(kind).NameStyle;
    return style == 3 ? 1 : style;
}

std::string Letter(int v) {
    return v >= 0 && v < 26 ? std::string(1, static_cast<char>('a' + v)) : std::to_string(v);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// ---- The images of a diagram ----

char SquareColourLetter(const rules::Geometry& geo, int x, int y) {
    return (geo.MaxY - y + x) % 2 == 0 ? 'w' : 'b';
}

std::string SquareFigure(rules::GameKind kind, int code, char colour) {
    if (code == 0) return std::string(1, colour);
    std::string name(1, code > 0 ? 'w' : 'b');
    name += Lower(rules::PieceLetter(kind, std::abs(code)));
    name += colour;
    return name;
}

std::string FileLabel(rules::GameKind kind, int x) {
    switch (LabelStyle(kind)) {
        case 1:
            return Letter(x);
        case 2:
            return std::to_string(x + 1);
        default:
            return std::to_string(x);
    }
}

std::string RankLabel(rules::GameKind kind, int y) {
    switch (LabelStyle(kind)) {
        case 1:
            return std::to_string(y + 1);
        case 2:
            return Letter(y);
        default:
            return std::to_string(y);
    }
}

int BorderLabelStyle(rules::GameKind kind) {
    return LabelStyle(kind);
}

std::string FileFigure(rules::GameKind kind, int x, bool top) {
    const std::string label = FileLabel(kind, x);
    // The columns "l" and "r" of wide boards would take the corners' names ("lu", "rd").
    const std::string prefix = label == "l" || label == "r" ? "f" : "";
    return prefix + label + (top ? "u" : "d");
}

std::string RankFigure(rules::GameKind kind, int y, bool left) {
    return RankLabel(kind, y) + (left ? "l" : "r");
}

std::string CornerFigure(bool right, bool top, int sideToMove) {
    if (!right) return top ? "lu" : "ld";
    if (top) return sideToMove == 1 ? "rub" : "ru";
    return sideToMove == 0 ? "rdw" : "rd";
}

std::string DiagramMarkup(const rules::Rules& rules, const rules::Position& position) {
    const rules::Geometry& geo = rules.Geo;
    const rules::GameKind kind = geo.Kind;
    std::string out;
    auto image = [&out](std::string_view alt, std::string_view name, int width, int height) {
        out += "<img alt=\"";
        out += support::EscapeHtml(alt);
        out += "\" src=\"/F/";
        out += support::EscapeHtml(name);
        out += ".png\" width=\"";
        out += std::to_string(width);
        out += "\" height=\"";
        out += std::to_string(height);
        out += "\" />";
    };
    const int side = position.SideToMove;
    auto border = [&](bool top) {
        image("+", CornerFigure(false, top, side), FigureBorder, FigureBorder);
        for (int x = 0; x <= geo.MaxX; ++x)
            image("-", FileFigure(kind, x, top), FigureCell, FigureBorder);
        image("+", CornerFigure(true, top, side), FigureBorder, FigureBorder);
        out += "<br />";
    };

    border(true);
    for (int y = geo.MaxY; y >= 0; --y) {
        image("|", RankFigure(kind, y, true), FigureBorder, FigureCell);
        for (int x = 0; x <= geo.MaxX; ++x) {
            const char colour = SquareColourLetter(geo, x, y);
            const int square = geo.SquareAt(x, y);
            int code = 0;
            // The light squares of draughts have no square number: they are always empty.
            if (!(kind == rules::GameKind::Draughts && square == 0)) {
                code = square >= 0 && square < rules::BoardCells
                           ? position.Board[static_cast<size_t>(square)]
                           : static_cast<int>(rules::OffBoard);
            }
            if (code == rules::OffBoard) {
                image("?", OffBoardFigure, FigureCell, FigureCell);
            } else if (code == 0) {
                image("_", SquareFigure(kind, 0, colour), FigureCell, FigureCell);
            } else {
                const std::string_view letter = rules::PieceLetter(kind, std::abs(code));
                image(code > 0 ? std::string(letter) : Lower(letter),
                      SquareFigure(kind, code, colour), FigureCell, FigureCell);
            }
        }
        image("|", RankFigure(kind, y, false), FigureBorder, FigureCell);
        out += "<br />";
    }
    border(false);
    return out;
}

// ---- Pages ----

std::vector<PageLine> ReadPageList(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
    std::vector<PageLine> pages;
    int diagrams = 2;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        PageLine page;
        const size_t tab = line.find('\t');
        page.Description = std::string(line.substr(0, tab));
        if (tab != std::string_view::npos) {
            std::string_view number = line.substr(tab + 1);
            while (!number.empty() && (number.front() == ' ' || number.front() == '\t'))
                number.remove_prefix(1);
            int value = 0;
            const auto [ptr, ec] =
                std::from_chars(number.data(), number.data() + number.size(), value);
            if (ec == std::errc() && ptr != number.data()) diagrams = std::max(0, value);
        }
        page.Diagrams = diagrams;
        pages.push_back(std::move(page));
    }
    return pages;
}

std::string GameCaption(const TGame& game) {
    const auto& tags = game.Tags;
    std::string caption;
    if (Known(tags[TagWhite]) || Known(tags[TagBlack]))
        caption += FromGame(tags[TagWhite]) + " - " + FromGame(tags[TagBlack]) + ", ";
    // Event, Site and Date in that order, each followed by ", "; the last one is taken off.
    for (const int tag : {TagEvent, TagSite, TagDate}) {
        if (Known(tags[static_cast<size_t>(tag)]))
            caption += FromGame(tags[static_cast<size_t>(tag)]) + ", ";
    }
    if (caption.size() >= 2 && caption.compare(caption.size() - 2, 2, ", ") == 0)
        caption.resize(caption.size() - 2);
    return caption;
}

std::string PageFileName(std::string_view baseName, int index) {
    std::string number = std::to_string(index + 1);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    return std::string(baseName) + number + ".html";
}

std::string PageNavigation(std::string_view baseName, int current, int pageCount) {
    if (pageCount < 2) return {};
    const int last = pageCount - 1;
    std::string out = "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>";
    auto cell = [&out](const std::string& content) {
        out += "<td width=\"24\">";
        out += content;
        out += "&nbsp;</td>";
    };
    // A cell pointing to another page that exists is a link to it.
    auto to = [&](int page, const std::string& text) {
        if (page < 0 || page > last || page == current) return text;
        return Link(PageFileName(baseName, page), text);
    };
    cell(to(last, "|&lt;"));
    cell(to(std::min(current + 10, last), "&lt;&lt;"));
    cell(to(current + 1, "&lt;"));
    // Up to eleven page numbers, from the highest down, the current page among them.
    const int n = std::min(11, pageCount);
    const int top = std::max(n - 1, std::min(current + 5, last));
    cell(top < last ? "..." : "&nbsp;");
    int lowest = top;
    for (int page = top, shown = 0; shown < n && page >= 0; --page, ++shown) {
        const std::string number = std::to_string(page + 1);
        cell(page == current ? "<b>" + number + "</b>" : to(page, number));
        lowest = page;
    }
    cell(lowest > 0 ? "..." : "&nbsp;");
    cell(to(current - 1, "&gt;"));
    cell(to(std::max(current - 10, 0), "&gt;&gt;"));
    cell(to(0, "&gt;|"));
    out += "</tr></table>";
    return out;
}

namespace {

// The page that forwards to the last page written.
std::string IndexPage(std::string_view target) {
    const std::string address = AddressOf(target);
    std::string out;
    out +=
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n";
    out += "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"cs\" lang=\"cs\">\r\n";
    out += "<head>\r\n";
    out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\r\n";
    out += "<meta http-equiv=\"refresh\" content=\"0; url=" + address + "\" />\r\n";
    out += "<title>Redirection</title>\r\n";
    out += "</head>\r\n";
    out += "<body>\r\n";
    out += "<p>I'm trying to redirect you. If it fails, you can follow this " +
           Link(target, "link") + "</p>\r\n";
    out += "</body>\r\n";
    out += "</html>\r\n";
    return out;
}

// What the pages need of each game: its rules object and the writer of its game text, both set
// up again only when the kind or the rules change from one game to the next.
class DiagramSource {
  public:
    // The position text and the image markup of the game's start position.
    std::pair<std::string, std::string> Diagram(const TGame& game) {
        if (!Prepare(game)) return {};
        return {rules::PositionToText(*rules_, game.StartPosition),
                DiagramMarkup(*rules_, game.StartPosition)};
    }
    std::string GameText(const TGame& game) {
        if (game.Kind == rules::GameKind::None) return {};
        // The writer escapes what the game holds; its own markup stays.
        return WithoutPlaceholders(writer_.WriteGameHtml(game));
    }

  private:
    bool Prepare(const TGame& game) {
        if (game.Kind == rules::GameKind::None) return false;
        if (!prepared_ || game.Kind != rules_->Kind() || !(game.Rules == opt_)) {
            rules_->SetupGame(game.Kind, game.Rules);
            opt_ = game.Rules;
            prepared_ = true;
        }
        return true;
    }

    std::unique_ptr<rules::Rules> rules_ = std::make_unique<rules::Rules>();
    rules::TGameOpt opt_;
    bool prepared_ = false;
    GameWriter writer_;
};

}  // namespace

std::vector<HtmlFile> MakeHtmlDiagramPages(const std::vector<const TGame*>& games,
                                           const HtmlDiagramTexts& texts) {
    const std::vector<PageLine> pages =
        texts.PageListFound ? ReadPageList(texts.PageList) : std::vector<PageLine>{};
    const int pageCount = static_cast<int>(pages.size());
    DiagramSource source;
    std::vector<HtmlFile> files;
    std::string lastWritten = texts.BaseName + ".txt";
    size_t next = 0;  // the first game not shown yet

    for (int i = 0; i < pageCount && next < games.size(); ++i) {
        const PageLine& line = pages[static_cast<size_t>(i)];
        const std::string fileName = PageFileName(texts.BaseName, i);
        const bool lastLine = i == pageCount - 1;
        const size_t first = next;
        next = std::min(games.size(), first + static_cast<size_t>(line.Diagrams));

        // 1. The diagrams.
        std::string diagrams;
        for (size_t k = first; k < next; ++k) {
            const TGame& game = *games[k];
            const std::string d = std::to_string(k - first + 1);
            const auto [fen, markup] = source.Diagram(game);
            std::string diagram = texts.DiagramTemplate;
            ReplaceAll(diagram, "%DiagramId", d);
            ReplaceAll(diagram, "%DiagramDescription", FromGame(game.Tags[TagComment]));
            ReplaceAll(diagram, "%DiagramFEN", FromGame(fen));
            ReplaceAll(diagram, "%DiagramFile", markup);
            ReplaceAll(
                diagram, "%Solution",
                lastLine ? std::string() : Link(fileName, SolutionLinkText, "#Solution" + d));
            diagrams += diagram;
        }

        // 2. The solutions, while games remain for later pages.
        std::string solutions;
        if (next < games.size()) {
            for (size_t k = first; k < next; ++k) {
                const TGame& game = *games[k];
                const std::string d = std::to_string(k - first + 1);
                solutions += "<a name=\"Solution" + d + "\"></a><h4>Diagram " + d + "</h4>";
                solutions += source.GameText(game);
                solutions += " ";
                solutions += GameCaption(game);
            }
        }

        // 3. The page.
        std::string page = texts.PageTemplate;
        ReplaceAll(page, "%Id", std::to_string(i + 1));
        ReplaceAll(page, "%Description", line.Description);
        ReplaceAll(page, "%Diagrams", diagrams);
        ReplaceAll(page, "%Solution", solutions);
        ReplaceAll(page, "%Content", "<br/>" + PageNavigation(texts.BaseName, i, pageCount));
        files.push_back({fileName, std::move(page)});
        lastWritten = fileName;
    }
    files.push_back({"index.html", IndexPage(lastWritten)});
    return files;
}

// ---- Files ----

HtmlDiagramResult WriteHtmlDiagrams(const std::vector<const TGame*>& games,
                                    const HtmlDiagramJob& job, const support::RetryPrompt& prompt) {
    namespace fs = std::filesystem;
    HtmlDiagramResult result;
    const fs::path folder = job.DocumentFile.parent_path();
    HtmlDiagramTexts texts;
    texts.BaseName = job.DocumentFile.stem().string();

    // The author's page template beside the document, or the program's own.
    std::optional<std::string> page = support::ReadWholeFile(folder / "Template.html");
    if (!page) {
        page = support::ReadWholeFile(job.DataFolder / "Template.html");
        result.DefaultTemplate = true;
    }
    texts.PageTemplate = page.value_or(std::string());
    texts.DiagramTemplate =
        support::ReadWholeFile(job.DataFolder / "Diagram.html").value_or(std::string());
    const std::optional<std::string> list =
        support::ReadWholeFile(folder / (texts.BaseName + ".txt"));
    texts.PageListFound = list.has_value();
    texts.PageList = list.value_or(std::string());
    result.PageListFound = texts.PageListFound;

    for (const HtmlFile& file : MakeHtmlDiagramPages(games, texts)) {
        if (support::WriteWholeFile(folder / file.Name, file.Content, prompt)) {
            result.Written.push_back(file.Name);
        } else {
            result.Failed.push_back(file.Name);
        }
    }
    return result;
}

}  // namespace tvx::game
