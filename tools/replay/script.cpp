// SPDX-License-Identifier: MIT
// Reading and checking a replay script, line by line.
#include "tools/replay/script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace replay {

namespace {

// One row of the table parseLine searches. The count of numbers after the verb must lie within
// minNumbers..maxNumbers, both included.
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

// Must be at least one more than the largest maxNumbers in VERBS, since parseLine reads
// fields[maxNumbers]. The spare sixth place is not needed for that.
constexpr size_t MAX_FIELDS = 6;  // a verb, four numbers, and one too many

// The carriage return counts as blank, so the one left at the end of a line that ends in CR LF
// vanishes when the fields are split.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A field as it can be shown in a one-line message: printable ASCII, other
// bytes as \xNN, cut short when long.
std::string shown(std::string_view field) {
    // Counts bytes of the field, not of the message: 24 unprintable bytes come out as 96
    // characters, besides the quotes and dots.
    constexpr size_t MAX_SHOWN = 24;
    static const char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < field.size() && i < MAX_SHOWN; ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside HEX below.
        // As unsigned, 0xef gives 14 and 15, shown as \xef.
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
        // The fields are views into the line, so they last only as long as its bytes do. For "tick
        // 1 2 3 4 5 6" six are stored and 7 is returned.
        if (count < MAX_FIELDS) fields[count] = line.substr(start, i - start);
        ++count;
    }
    return count;
}

// The field must not be empty, which splitFields ensures. The value is set only on success; a plus
// sign is refused like any other character that is no digit.
bool readNumber(std::string_view field, uint32_t max, uint32_t& value, std::string& why) {
    // For "-" alone this is empty, so the sign stays in the field and the loop below refuses it as
    // no decimal number.
    std::string_view digits = field.substr(1);
    if (field[0] == '-' && !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit)) {
        // Zero written with a sign ("-0", as some printers write it) is zero.
        if (digits.find_first_not_of('0') != std::string_view::npos) {
            why = shown(field) + " is negative";
            return false;
        }
        field = digits;
    }
    uint64_t v = 0;
    for (char c : field) {
        if (!isDigit(c)) {
            why = shown(field) + " is not a decimal number";
            return false;
        }
        // Saturate: any value past max is out of range however long it is.
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // Before each multiplication v is at most max + 1, so ten times that fits easily in 64
        // bits. With max 50, "512" goes 5, 51, then 512 cut back to 51. The loop still runs to the
        // end, so a stray letter after many digits is reported as such.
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
        // The whole name must match, case included: "Tick" is an unknown action.
        if (v.name == fields[0]) verb = &v;
    }
    if (verb == nullptr) {
        why = "unknown action " + shown(fields[0]);
        return false;
    }
    auto numbers = static_cast<int>(count) - 1;
    // "click1 5" has two fields, so one number where two are needed, and is answered with "too few
    // numbers: write click1 X Y".
    if (numbers < verb->minNumbers || numbers > verb->maxNumbers) {
        why = std::string(numbers < verb->minNumbers ? "too few" : "too many") +
              " numbers: write " + verb->shape;
        return false;
    }

    action.kind = verb->kind;
    uint32_t max = verb->kind == Action::Kind::Tick ? MAX_TICKS : MAX_COORDINATE;
    // A bare "tick" means one period. A number given overwrites this, so "tick 0" stays 0, which
    // the driver passes over.
    if (verb->kind == Action::Kind::Tick) action.args[0] = 1;
    for (int i = 0; i < numbers; ++i) {
        if (!readNumber(fields[static_cast<size_t>(i) + 1], max, action.args[i], why)) return false;
    }
    return true;
}

// The line without its comment.
std::string_view withoutComment(std::string_view line) {
    // There is no quoting, and the sign needs no blank before it: "tick 5#x" is read as "tick 5".
    size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

bool isBlankLine(std::string_view line) {
    for (char c : line) {
        if (!isBlank(c)) return false;
    }
    return true;
}

// A carriage return with more of the line after it: a file whose lines end
// in carriage returns alone, read as one line.
bool endsLinesWithCarriageReturns(std::string_view line) {
    size_t cr = line.find('\r');
    // "tick 5\r" passes, as only blanks follow the first carriage return; "tick\rclose" does not.
    return cr != std::string_view::npos && !isBlankLine(line.substr(cr));
}

constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";

std::string megabytes(size_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

}  // namespace

// Takes one line without its newline, in file order, since the line numbers and running totals
// build up from call to call. Both readers stop at the first false: the totals may by then include
// the refused action.
bool ScriptParser::addLine(std::string_view line, ScriptError& error) {
    ++lineNumber_;
    error.line = lineNumber_;
    if (lineNumber_ == 1 && line.starts_with(BYTE_ORDER_MARK)) {
        line.remove_prefix(BYTE_ORDER_MARK.size());
    }
    // Tested before the comment is cut off: otherwise "# note\rtick 5" would pass as one comment
    // and its action would be lost unnoticed.
    if (endsLinesWithCarriageReturns(line)) {
        error.message = "a carriage return alone ends no line: end each line with a newline";
        return false;
    }
    if (line.size() > MAX_LINE_BYTES) {
        error.message = "longer than " + std::to_string(MAX_LINE_BYTES) + " bytes";
        return false;
    }
    line = withoutComment(line);
    if (isBlankLine(line)) return true;

    // Blank lines and comments have returned already, so they may still follow a close. Line
    // numbers start at 1, which leaves 0 to mean no close yet.
    if (closeLine_ != 0) {
        error.message = "nothing can follow the close on line " + std::to_string(closeLine_);
        return false;
    }
    Action action;
    action.line = lineNumber_;
    if (!parseLine(line, action, error.message)) return false;
    switch (action.kind) {
        case Action::Kind::Close:
            closeLine_ = lineNumber_;
            break;
        case Action::Kind::Tick:
            ticks_ += action.args[0];
            // The driver spends one idle on each period of a tick and takes a GIF frame at each
            // idle, so "tick 20" counts 20 frames and "tick 0" none. The other actions below count
            // one each.
            frames_ += action.args[0];
            break;
        case Action::Kind::Size:
            // Only the last size matters, because the PNG is taken at the close: "size 0 5"
            // followed by "size 10 10" sets this back to 0.
            emptySizeLine_ = action.args[0] == 0 || action.args[1] == 0 ? lineNumber_ : 0;
            emptySize_[0] = action.args[0];
            emptySize_[1] = action.args[1];
            ++frames_;
            break;
        default:
            ++frames_;
            break;
    }
    if (ticks_ > MAX_RUN_TICKS) {
        error.message = "the run would pass " + std::to_string(MAX_RUN_TICKS) +
                        " timer periods in all, the most a run may have";
        return false;
    }
    // This is an estimate from the script alone, made to refuse early; OutputStream counts the
    // bytes really written. A traceBytesPerFrame of 0 turns the check off.
    if (limits_.traceBytesPerFrame != 0 &&
        frames_ * limits_.traceBytesPerFrame > MAX_OUTPUT_BYTES) {
        error.message = "the --trace file would pass " + std::to_string(MAX_OUTPUT_BYTES >> 20) +
                        " MiB, the most it may have (at about " +
                        std::to_string(limits_.traceBytesPerFrame) + " bytes a timer period)";
        return false;
    }
    if (limits_.countFrames && frames_ > MAX_GIF_FRAMES) {
        error.message = "the --gif animation would pass " + std::to_string(MAX_GIF_FRAMES) +
                        " frames, the most it may have";
        return false;
    }
    actions_.push_back(action);
    error = ScriptError{};
    return true;
}

// Checks what is known only after the last line, so it is called once all lines are added. A
// script without a close is accepted, as the driver supplies one.
bool ScriptParser::finish(ScriptError& error) {
    if (limits_.picture && emptySizeLine_ != 0) {
        error.line = emptySizeLine_;
        error.message = "the --png picture would be " + std::to_string(emptySize_[0]) + " x " +
                        std::to_string(emptySize_[1]) + ": it needs a client of at least 1 x 1";
        return false;
    }
    error = ScriptError{};
    return true;
}

// For a script already in memory. The caller's actions are replaced only when the whole text is
// good.
bool parseScript(std::string_view text, std::vector<Action>& actions, ScriptError& error,
                 const ScriptLimits& limits) {
    ScriptParser parser(limits);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline counts too; start then passes the end of the text and the
        // loop stops.
        if (end == std::string_view::npos) end = text.size();
        if (!parser.addLine(text.substr(start, end - start), error)) return false;
        start = end + 1;
    }
    if (!parser.finish(error)) return false;
    actions = parser.takeActions();
    return true;
}

// Reads in chunks and hands a line that lies whole within one to the parser straight from the
// buffer. Only a line cut by the end of a chunk is gathered in a string.
bool readScript(std::FILE* in, std::vector<Action>& actions, ScriptError& error,
                const ScriptLimits& limits) {
    ScriptParser parser(limits);
    std::string line;  // the part of the current line read so far
    char buffer[65536];
    size_t total = 0;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        total += n;
        if (total > MAX_SCRIPT_BYTES) {
            error.line = 0;
            error.message =
                "longer than " + megabytes(MAX_SCRIPT_BYTES) + ", the most a script may be";
            return false;
        }
        std::string_view chunk(buffer, n);
        size_t start = 0;
        while (start < chunk.size()) {
            size_t end = chunk.find('\n', start);
            if (end == std::string_view::npos) {
                // A line too long is refused once it is known to be; no more
                // of it is kept.
                line.append(
                    chunk.substr(start, std::min(chunk.size() - start, MAX_LINE_BYTES + 1)));
                if (line.size() > MAX_LINE_BYTES) return parser.addLine(line, error);
                break;
            }
            std::string_view whole = chunk.substr(start, end - start);
            if (!line.empty()) {
                line.append(whole.substr(0, std::min(whole.size(), MAX_LINE_BYTES + 1)));
                // When one chunk ends in "ti" and the next begins with "ck 3", this is "tick 3".
                // It is a view into the gathered string, which may therefore be cleared only after
                // addLine has returned.
                whole = line;
            }
            if (!parser.addLine(whole, error)) return false;
            line.clear();
            start = end + 1;
        }
    }
    // fread returns 0 at the end and on an error alike. This comes before the leftover line is
    // parsed, so that a line cut short by a failed read is not taken for an action.
    if (std::ferror(in)) {
        error.line = 0;
        error.message = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    // What is left is a last line without a newline; after a final newline nothing is, and no
    // extra line is counted.
    if (!line.empty() && !parser.addLine(line, error)) return false;
    if (!parser.finish(error)) return false;
    actions = parser.takeActions();
    return true;
}

}  // namespace replay
