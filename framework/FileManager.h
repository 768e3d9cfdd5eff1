#pragma once
// A designer's tool for data files and generated id lists; the running game
// never calls it. Paths are relative to one of two folders, the data folder or
// the project's Resources folder, and a path that would lead out of its folder
// (absolute, a ".." step, a backslash) is refused with a log line.
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serial/Json.h"

class FileManager {
public:
    enum class Folder { Data, Resources };

    // Writes text as it is, or any record as its JSON text. "Encrypt" is the
    // Base64 encoding below: it keeps casual eyes off a file, it is no secret.
    static bool SaveFile(const std::string& path, const std::string& text, bool encrypt = false,
                         Folder folder = Folder::Data);
    static bool SaveFile(const std::string& path, const char* text, bool encrypt = false,
                         Folder folder = Folder::Data) {
        return SaveFile(path, std::string(text ? text : ""), encrypt, folder);
    }
    template <typename T>
        requires(!std::is_convertible_v<const T&, std::string>)
    static bool SaveFile(const std::string& path, const T& obj, bool encrypt = false, Folder folder = Folder::Data) {
        return SaveFile(path, engine::ToJson(obj), encrypt, folder);
    }

    // The record read from the file, or nothing when the file is missing, the
    // path is refused or the text does not read as a T.
    template <typename T>
    static std::optional<T> LoadFile(const std::string& path, bool decrypt = false, Folder folder = Folder::Data) {
        auto text = LoadText(path, decrypt, folder);
        if (!text) return std::nullopt;
        T record{};
        if (!engine::FromJson(*text, record, path)) return std::nullopt;
        return record;
    }
    // The file's whole text (decoded when asked), or nothing.
    static std::optional<std::string> LoadText(const std::string& path, bool decrypt = false,
                                               Folder folder = Folder::Data);

    // The text's ASCII bytes (anything else becomes '?') in standard Base64, and back.
    static std::string EncryptString(const std::string& text);
    // "" with an error line when the text is not Base64.
    static std::string DecryptString(const std::string& text);

    // Whether a name can become a generated identifier; each refusal logs why.
    static bool ValidateName(const std::string& n, bool inAdded);

    // C++ source: a comment line with msg, then an enumeration with one member
    // per valid name, each name once, in data order.
    static bool SaveAsEnumList(const std::string& enumName, const std::string& filePath,
                               const std::vector<std::string>& data, const std::string& msg,
                               Folder folder = Folder::Data);
    // C++ source: a comment line with msg, then a class with one string constant
    // per valid name (its value is the name), and with addAllIdsList a list
    // allIds holding "" and then every valid name.
    static bool SaveAsStringConstsInClass(const std::string& className, const std::string& filePath,
                                          const std::vector<std::string>& data, const std::string& msg,
                                          bool addAllIdsList, Folder folder = Folder::Data);

    // The names that pass ValidateName, each once, in data order.
    static std::vector<std::string> ValidNames(const std::vector<std::string>& data);
};
