/*
 * Fills numbered placeholders in one pass over the format text. CompositeFormat handles doubled
 * braces first, then lets ReadItem parse a possible placeholder, and copies anything else
 * unchanged. Inserted values are not scanned again, so braces inside a parameter stay as they are.
 */
#include "framework/CompositeFormat.h"

#include <cctype>
#include <cstdlib>

namespace {
// Reads the item that starts at format[open] == '{'. True with the parameter
// index, alignment and the position of the closing brace when it is one.
bool ReadItem(const std::string& format, size_t open, size_t& index, long& alignment, size_t& close) {
    // index and alignment may change even when the result is false; close is set only on success.
    size_t i = open + 1;
    const size_t n = format.size();
    if (i >= n || !std::isdigit(static_cast<unsigned char>(format[i]))) return false;
    index = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) {
        index = index * 10 + static_cast<size_t>(format[i] - '0');
        // The cap keeps the number from overflowing on a long run of digits; such an item stays as
        // text.
        if (index > 1000000) return false;
        ++i;
    }
    while (i < n && format[i] == ' ')
        ++i;
    alignment = 0;
    if (i < n && format[i] == ',') {
        ++i;
        while (i < n && format[i] == ' ')
            ++i;
        bool negative = false;
        if (i < n && format[i] == '-') {
            negative = true;
            ++i;
        }
        if (i >= n || !std::isdigit(static_cast<unsigned char>(format[i]))) return false;
        long width = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) {
            width = width * 10 + (format[i] - '0');
            if (width > 10000) return false;
            ++i;
        }
        while (i < n && format[i] == ' ')
            ++i;
        alignment = negative ? -width : width;
    }
    if (i < n && format[i] == ':') {
        while (i < n && format[i] != '}' && format[i] != '{')
            ++i;
    }
    if (i >= n || format[i] != '}') return false;
    close = i;
    return true;
}
} // namespace

std::string CompositeFormat(const std::string& format, const std::vector<std::string>& params) {
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // "{{0}" gives "{0}": the pair is used up here, so its second brace cannot open an item.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        size_t index = 0, close = 0;
        long alignment = 0;
        if (c == '{' && ReadItem(format, i, index, alignment, close) && index < params.size()) {
            const std::string& value = params[index];
            // "{0,5}" with 42 gives three spaces and 42; "{0,-5}" puts the spaces after it. A
            // value longer than the width is not cut.
            const size_t width = static_cast<size_t>(std::labs(alignment));
            const std::string pad =
                value.size() < width ? std::string(width - value.size(), ' ') : std::string();
            out += alignment > 0 ? pad + value : value + pad;
            i = close;
            continue;
        }
        // A refused brace is copied alone and the scan goes on behind it, so "{7}" with two
        // parameters comes out whole.
        out += c;
    }
    return out;
}
