// Just enough JSON to read the runner's state files back: a strict parser that
// fails on anything that is not one well-formed value.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct Json {
    enum Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
    bool boolean = false;
    double number = 0;
    std::string text; // STRING; for NUMBER the digits as written
    std::vector<Json> items;
    std::vector<std::string> keys; // OBJECT: in the order written
    std::map<std::string, Json> members;

    const Json& operator[](const std::string& key) const { return members.at(key); }
    const Json& operator[](size_t index) const { return items.at(index); }
    bool isNull() const { return kind == NUL; }
};

// Parses the whole text as one value (whitespace around it allowed). Returns
// false on any syntax error.
bool parseJson(const std::string& text, Json& out);
