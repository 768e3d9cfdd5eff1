#pragma once
// Numbered placeholders in braces, counted from zero: "{0} of {1}", with an
// optional alignment ("{0,5}", "{0,-5}") and a format part ("{0:N}") that
// text parameters have no use for and drop. "{{" and "}}" are literal braces.
//
// It never fails: a placeholder whose number has no parameter, or a brace
// that starts no placeholder, stays in the text as written. Designers edit the
// texts and the counts of parameters apart, and a wrong count must show up on
// screen rather than take the screen down.
#include <string>
#include <vector>

std::string CompositeFormat(const std::string& format, const std::vector<std::string>& params);
