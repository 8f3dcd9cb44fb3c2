/*
 * Turns a JSON text into a Json tree by recursive descent in one forward pass. Parser keeps a
 * single cursor into the caller's string; value() looks at the next character, picks the kind and
 * calls itself for members and elements. On success each parsing method leaves the cursor just
 * past what it consumed, and a false return travels straight up to parseJson, which also demands
 * that nothing but whitespace follows.
 */
#include "Json.h"

#include <cctype>
#include <cstdlib>

namespace {

struct Parser {
    const std::string& s;
    size_t at = 0;

    void space() {
        // The cast matters: isspace is undefined for negative values, which a plain char above
        // 0x7F can have.
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
            ++at;
    }
    // Moves the cursor only on a full match. It does not check what follows: in "truex" the word
    // matches, and the leftover x then fails in the caller.
    bool literal(const char* word) {
        const std::string w = word;
        if (s.compare(at, w.size(), w) != 0) return false;
        at += w.size();
        return true;
    }
    bool string(std::string& out) {
        if (at >= s.size() || s[at] != '"') return false;
        ++at;
        while (at < s.size() && s[at] != '"') {
            if (s[at] == '\\') {
                if (++at >= s.size()) return false;
                const char e = s[at];
                if (e == 'n')
                    out += '\n';
                else if (e == 't')
                    out += '\t';
                else if (e == '"' || e == '\\' || e == '/')
                    out += e;
                else
                    return false;
            } else if (static_cast<unsigned char>(s[at]) < 0x20) {
                // Raw control characters are refused, so a newline inside a string must come as an
                // escape. The cast keeps UTF-8 bytes from counting as negative and being refused
                // here.
                return false;
            } else {
                out += s[at];
            }
            ++at;
        }
        // The loop also ends when the text runs out, which means the closing quote is missing.
        if (at >= s.size()) return false;
        ++at;
        return true;
    }
    bool number(Json& out) {
        const size_t start = at;
        if (at < s.size() && s[at] == '-') ++at;
        if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
        // A leading zero must stand alone: 0, -0 and 0.5 pass, 01 and -01 fail.
        if (s[at] == '0' && at + 1 < s.size() &&
            std::isdigit(static_cast<unsigned char>(s[at + 1]))) {
            return false;
        }
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
            ++at;
        if (at < s.size() && s[at] == '.') {
            ++at;
            if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
            while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
                ++at;
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            ++at;
            if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
            if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
            while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
                ++at;
        }
        out.kind = Json::NUMBER;
        // The spelling is kept beside the double, so 1.50 stays "1.50" in text while number is
        // 1.5.
        out.text = s.substr(start, at - start);
        out.number = std::strtod(out.text.c_str(), nullptr);
        return true;
    }
    bool value(Json& out) {
        space();
        if (at >= s.size()) return false;
        const char c = s[at];
        if (c == '{') {
            out.kind = Json::OBJECT;
            ++at;
            space();
            if (at < s.size() && s[at] == '}') return ++at, true;
            for (;;) {
                space();
                std::string key;
                // A repeated key fails the whole parse, which keeps keys and members the same
                // size.
                if (!string(key) || out.members.count(key) != 0) return false;
                space();
                if (at >= s.size() || s[at] != ':') return false;
                ++at;
                Json member;
                if (!value(member)) return false;
                out.keys.push_back(key);
                out.members[key] = std::move(member);
                space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    // Another key must follow the comma, so {"a":1,} fails when string() meets the
                    // brace.
                    continue;
                }
                if (at < s.size() && s[at] == '}') return ++at, true;
                return false;
            }
        }
        if (c == '[') {
            out.kind = Json::ARRAY;
            ++at;
            space();
            if (at < s.size() && s[at] == ']') return ++at, true;
            for (;;) {
                Json item;
                if (!value(item)) return false;
                out.items.push_back(std::move(item));
                space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < s.size() && s[at] == ']') return ++at, true;
                return false;
            }
        }
        if (c == '"') {
            out.kind = Json::STRING;
            return string(out.text);
        }
        if (literal("true")) return out.kind = Json::BOOL, out.boolean = true, true;
        if (literal("false")) return out.kind = Json::BOOL, out.boolean = false, true;
        if (literal("null")) return out.kind = Json::NUL, true;
        // Whatever matched nothing above must be a number; a stray ] after a comma, as in [1,],
        // fails here.
        return number(out);
    }
};

} // namespace

bool parseJson(const std::string& text, Json& out) {
    Parser parser{text};
    // Clears results of an earlier parse, since values are appended to out. After a failure out
    // may hold a partly built tree.
    out = Json();
    if (!parser.value(out)) return false;
    parser.space();
    return parser.at == text.size();
}
