/*
 * Reads and writes text files in the data or resources folder, optionally as Base64, and generates
 * source files from lists of names. EncryptString and DecryptString are a Base64 pair with no key.
 * The two generators check the type name with ValidateName, drop unusable entries through
 * ValidNames and pass the finished source to SaveFile.
 */
#include "framework/FileManager.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <unordered_set>

#include "engine/serial/Resources.h"
#include "engine/storage/DataFiles.h"

namespace {
// A character's position is its 6-bit value; encoding indexes this text and decoding builds its
// reverse table from it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The full path inside the folder, or nothing (logged) for a path that would leave it.
std::optional<std::string> FullPath(const std::string& path, FileManager::Folder folder) {
    if (folder == FileManager::Folder::Data) return engine::DataFiles::PathOf(path);
    if (!engine::DataFiles::IsSafeRelativePath(path)) {
        engine::Log::Error("FileManager: refusing the path " + path);
        return std::nullopt;
    }
    return engine::Resources::Root() + "/" + path;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string CommentLine(const std::string& msg) {
    // One line, whatever the message holds.
    std::string line = "// ";
    // A line break in the message would end the comment and leave the rest as code; "a" and "b" on
    // two lines become "// a b".
    for (char c : msg)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    return line + "\n";
}
} // namespace

bool FileManager::SaveFile(const std::string& path, const std::string& text, bool encrypt, Folder folder) {
    const std::string contents = encrypt ? EncryptString(text) : text;
    if (folder == Folder::Data) return engine::DataFiles::WriteText(path, contents);
    auto full = FullPath(path, folder);
    return full && engine::WriteFileAtomic(*full, contents.data(), contents.size());
}

// No value means a refused path or a failed read. Text that fails to decode gives an empty string
// instead.
std::optional<std::string> FileManager::LoadText(const std::string& path, bool decrypt, Folder folder) {
    auto full = FullPath(path, folder);
    if (!full) return std::nullopt;
    auto bytes = engine::ReadWholeFile(*full, true);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    return decrypt ? DecryptString(text) : text;
}

std::string FileManager::EncryptString(const std::string& text) {
    std::string out;
    // Four characters for every started group of three: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((text.size() + 2) / 3 * 4);
    // Bytes from 128 up become '?', so text outside ASCII does not survive a round trip.
    auto ascii = [](char c) { return static_cast<std::uint8_t>(static_cast<unsigned char>(c) < 128 ? c : '?'); };
    for (size_t i = 0; i < text.size(); i += 3) {
        std::uint32_t chunk = static_cast<std::uint32_t>(ascii(text[i])) << 16;
        if (i + 1 < text.size()) chunk |= static_cast<std::uint32_t>(ascii(text[i + 1])) << 8;
        if (i + 2 < text.size()) chunk |= ascii(text[i + 2]);
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        // "Hi" makes the chunk 0x486900, whose 6-bit parts are 18, 6, 36 and 0; the last has no
        // input byte, so the result is "SGk=".
        out += i + 1 < text.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kAlphabet[chunk & 63] : '=';
    }
    return out;
}

std::string FileManager::DecryptString(const std::string& text) {
    std::array<int, 256> value{};
    value.fill(-1);
    for (int i = 0; i < 64; ++i)
        value[static_cast<unsigned char>(kAlphabet[i])] = i;

    // Whitespace is allowed between groups, as line-wrapped Base64 has it.
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    auto fail = [](const std::string& why) {
        engine::Log::Error("Could not decrypt: " + why);
        return std::string();
    };
    // An empty text passes this test and decodes to an empty string without an error.
    if (digits.size() % 4 != 0) return fail("the length is not a multiple of 4");

    std::string out;
    for (size_t i = 0; i < digits.size(); i += 4) {
        const bool last = i + 4 == digits.size();
        int pad = 0;
        std::uint32_t chunk = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = digits[i + k];
            if (c == '=') {
                // Padding only at the very end, and only in the last two places.
                if (!last || k < 2) return fail("misplaced padding");
                ++pad;
                // The empty shift keeps the real digits in their places, so "SGk=" still yields
                // 0x486900.
                chunk <<= 6;
                continue;
            }
            if (pad > 0) return fail("a digit after the padding");
            const int v = value[static_cast<unsigned char>(c)];
            if (v < 0) return fail(std::string("the character '") + c + "' is not Base64");
            chunk = (chunk << 6) | static_cast<std::uint32_t>(v);
        }
        const char bytes[3] = {static_cast<char>((chunk >> 16) & 0xFF), static_cast<char>((chunk >> 8) & 0xFF),
                               static_cast<char>(chunk & 0xFF)};
        // Each padding sign takes one byte off the end: one sign leaves two bytes, two leave one.
        for (int b = 0; b < 3 - pad; ++b)
            out += static_cast<unsigned char>(bytes[b]) < 128 ? bytes[b] : '?';
    }
    return out;
}

// Each refusal is logged with its reason. The caller says through inAdded whether the name was
// already used, as this method keeps no list.
bool FileManager::ValidateName(const std::string& n, bool inAdded) {
    if (n.empty()) {
        engine::Log::Error("Empty clipName");
        return false;
    }
    if (inAdded) {
        engine::Log::Error("clipName exists more than once? " + n);
        return false;
    }
    // An identifier cannot start with a digit; a leading underscore is refused too.
    if (!IsAsciiLetter(n.front())) {
        engine::Log::Error("clipName start character is invalid? " + n);
        return false;
    }
    // The name becomes an identifier in generated source: a space or a dash
    // there would leave a file that does not compile.
    for (char c : n)
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_') {
            engine::Log::Error("clipName character is invalid? " + n);
            return false;
        }
    return true;
}

// Keeps the order and the first of equal names: Click, 2x, Click, Win gives Click, Win.
std::vector<std::string> FileManager::ValidNames(const std::vector<std::string>& data) {
    std::vector<std::string> names;
    std::unordered_set<std::string> added;
    for (const auto& n : data) {
        if (!ValidateName(n, added.contains(n))) continue;
        added.insert(n);
        names.push_back(n);
    }
    return names;
}

bool FileManager::SaveAsEnumList(const std::string& enumName, const std::string& filePath,
                                 const std::vector<std::string>& data, const std::string& msg, Folder folder) {
    // A bad type name stops the whole save, while a bad entry is just left out.
    if (!ValidateName(enumName, false)) return false;
    std::string source = CommentLine(msg) + "#pragma once\n\nenum class " + enumName + " {\n";
    // Values follow from position, Click = 0 and Win = 1, so adding or dropping a name renumbers
    // those behind it.
    for (const auto& n : ValidNames(data))
        source += "    " + n + ",\n";
    source += "};\n";
    return SaveFile(filePath, source, false, folder);
}

bool FileManager::SaveAsStringConstsInClass(const std::string& className, const std::string& filePath,
                                            const std::vector<std::string>& data, const std::string& msg,
                                            bool addAllIdsList, Folder folder) {
    if (!ValidateName(className, false)) return false;
    const auto names = ValidNames(data);
    std::string source = CommentLine(msg) + "#pragma once\n\n";
    // The two headers serve allIds alone; the constants need neither.
    if (addAllIdsList) source += "#include <string>\n#include <vector>\n\n";
    source += "class " + className + " {\npublic:\n";
    for (const auto& n : names)
        source += "    static constexpr const char* " + n + " = \"" + n + "\";\n";
    if (addAllIdsList) {
        // The list opens with one entry ahead of the names, so every name can follow a comma and
        // the first name has index 1.
        source += "    inline static const std::vector<std::string> allIds = {\"\"";
        for (const auto& n : names)
            source += ", \"" + n + "\"";
        source += "};\n";
    }
    source += "};\n";
    return SaveFile(filePath, source, false, folder);
}
