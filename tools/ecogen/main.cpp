// tvx-ecogen INPUT.pgn OUTPUT.txt
//
// Reads a PGN file of ECO classifications (games with the tags ECO, Opening and Variation and a
// movetext ending in a result) and writes the opening list the program's book is built from:
// one opening per line, four TAB-separated fields: the moves with their move numbers, the ECO
// code, the opening name and the variation (empty when the game has none). Comments in braces
// are skipped; movetext spread over several lines is joined with single blanks.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Opening {
    std::string Moves, Eco, Name, Variation;
};

bool IsResult(const std::string& token) {
    return token == "*" || token == "1-0" || token == "0-1" || token == "1/2-1/2";
}

// A TAB or line break inside a field would break the line format.
std::string Clean(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// Reads a tag line "[Name "value"]"; false when the line is not one.
bool ReadTag(const std::string& line, std::string& name, std::string& value) {
    const size_t open = line.find('[');
    const size_t quote = line.find('"');
    if (open == std::string::npos || quote == std::string::npos || quote < open) return false;
    size_t start = open + 1;
    while (start < quote && line[start] == ' ')
        ++start;
    size_t end = start;
    while (end < quote && line[end] != ' ')
        ++end;
    name = line.substr(start, end - start);
    value.clear();
    for (size_t i = quote + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tvx-ecogen INPUT.pgn OUTPUT.txt\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "tvx-ecogen: cannot read " << argv[1] << "\n";
        return 1;
    }

    std::vector<Opening> openings;
    Opening current;
    int commentDepth = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (commentDepth == 0 && !line.empty() && line[0] == '[') {
            std::string name, value;
            if (!ReadTag(line, name, value)) continue;
            if (name == "ECO") current.Eco = value;
            if (name == "Opening") current.Name = value;
            if (name == "Variation") current.Variation = value;
            continue;
        }
        // Movetext: take the tokens outside comments up to the result.
        std::string text;
        for (char c : line) {
            if (c == '{') {
                ++commentDepth;
                text += ' ';
            } else if (c == '}' && commentDepth > 0) {
                --commentDepth;
                text += ' ';
            } else if (commentDepth == 0) {
                text += c;
            }
        }
        std::istringstream tokens(text);
        std::string token;
        while (tokens >> token) {
            if (IsResult(token)) {
                if (!current.Moves.empty()) openings.push_back(current);
                current = Opening{};
                continue;
            }
            if (!current.Moves.empty()) current.Moves += ' ';
            current.Moves += token;
        }
    }
    if (openings.empty()) {
        std::cerr << "tvx-ecogen: no openings found in " << argv[1] << "\n";
        return 1;
    }

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    for (const Opening& o : openings)
        out << Clean(o.Moves) << '\t' << Clean(o.Eco) << '\t' << Clean(o.Name) << '\t'
            << Clean(o.Variation) << '\n';
    out.flush();
    if (!out) {
        std::cerr << "tvx-ecogen: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
