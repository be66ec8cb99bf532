// Reading and checking a replay script, line by line.
#include "tools/replay/script.h"

#include <array>
#include <cstddef>

namespace replay {

namespace {

struct Verb {
    std::string_view name;
    Action::Kind kind;
    int minNumbers;
    int maxNumbers;
    const char* shape;  // how the line is written, for the error message
};

constexpr std::array<Verb, 6> VERBS = {{
    {"tick", Action::Kind::Tick, 0, 1, "tick [N]"},
    {"click1", Action::Kind::Click1, 2, 2, "click1 X Y"},
    {"click2", Action::Kind::Click2, 2, 2, "click2 X Y"},
    {"size", Action::Kind::Size, 2, 2, "size CX CY"},
    {"paint", Action::Kind::Paint, 4, 4, "paint XL YB XR YT"},
    {"close", Action::Kind::Close, 0, 0, "close"},
}};

constexpr size_t MAX_FIELDS = 6;  // a verb, four numbers, and one too many

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A field as it can be shown in a one-line message: printable ASCII, other
// bytes as \xNN, cut short when long.
std::string shown(std::string_view field) {
    constexpr size_t MAX_SHOWN = 24;
    static const char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < field.size() && i < MAX_SHOWN; ++i) {
        auto c = static_cast<unsigned char>(field[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xf];
        }
    }
    if (field.size() > MAX_SHOWN) out += "...";
    out += '"';
    return out;
}

// Splits a line into at most MAX_FIELDS fields; returns how many there are
// (counting on past MAX_FIELDS, so that "too many" can be told).
size_t splitFields(std::string_view line, std::array<std::string_view, MAX_FIELDS>& fields) {
    size_t count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (count < MAX_FIELDS) fields[count] = line.substr(start, i - start);
        ++count;
    }
    return count;
}

bool readNumber(std::string_view field, uint32_t max, uint32_t& value, std::string& why) {
    if (field[0] == '-' && field.size() > 1 && isDigit(field[1])) {
        why = shown(field) + " is negative";
        return false;
    }
    uint64_t v = 0;
    for (char c : field) {
        if (!isDigit(c)) {
            why = shown(field) + " is not a decimal number";
            return false;
        }
        // Saturate: any value past max is out of range however long it is.
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > max) v = static_cast<uint64_t>(max) + 1;
    }
    if (v > max) {
        why = shown(field) + " is out of range 0.." + std::to_string(max);
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// Reads one line that holds an action; false with why when it is bad.
bool parseLine(std::string_view line, Action& action, std::string& why) {
    std::array<std::string_view, MAX_FIELDS> fields;
    size_t count = splitFields(line, fields);

    const Verb* verb = nullptr;
    for (const Verb& v : VERBS) {
        if (v.name == fields[0]) verb = &v;
    }
    if (verb == nullptr) {
        why = "unknown action " + shown(fields[0]);
        return false;
    }
    auto numbers = static_cast<int>(count) - 1;
    if (numbers < verb->minNumbers || numbers > verb->maxNumbers) {
        why = std::string(numbers < verb->minNumbers ? "too few" : "too many") +
              " numbers: write " + verb->shape;
        return false;
    }

    action.kind = verb->kind;
    uint32_t max = verb->kind == Action::Kind::Tick ? MAX_TICKS : MAX_COORDINATE;
    if (verb->kind == Action::Kind::Tick) action.args[0] = 1;
    for (int i = 0; i < numbers; ++i) {
        if (!readNumber(fields[static_cast<size_t>(i) + 1], max, action.args[i], why)) return false;
    }
    return true;
}

bool isSkipped(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    return i == line.size() || line[i] == '#';
}

}  // namespace

bool parseScript(std::string_view text, std::vector<Action>& actions, ScriptError& error) {
    std::vector<Action> read;
    int lineNumber = 0;
    int closeLine = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (isSkipped(line)) continue;

        error.line = lineNumber;
        if (closeLine != 0) {
            error.message = "nothing can follow the close on line " + std::to_string(closeLine);
            return false;
        }
        Action action;
        action.line = lineNumber;
        if (!parseLine(line, action, error.message)) return false;
        if (action.kind == Action::Kind::Close) closeLine = lineNumber;
        read.push_back(action);
    }
    actions = std::move(read);
    error = ScriptError{};
    return true;
}

}  // namespace replay
