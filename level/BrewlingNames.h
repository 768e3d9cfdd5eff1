#pragma once
// The pool of first names a newly saved Brewling draws from: one name per
// line of the text resource "brewlingNames".
#include <string>
#include <vector>

class BrewlingNames {
public:
    inline static std::vector<std::string> brewlingNames;

    // Reads the name list. A line's carriage return and the empty pieces (a
    // final line feed, blank lines) are dropped: every entry can be a name.
    static void LoadNames();
    // Splits a name text as LoadNames does.
    static std::vector<std::string> SplitNames(const std::string& text);
    // A name no saved Brewling has yet, chosen at random; when every name is
    // taken (logged), one of them again, never the first unless it is the
    // only one; empty only without a list.
    static std::string GetName();
};
