#include "platform/posix/registry_file.h"

#include "platform/little_endian.h"
#include "platform/unicode_text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <vector>

namespace platform::posix {

namespace {

constexpr std::string_view kHeaderVersion4 = "REGEDIT4";
constexpr std::string_view kHeaderVersion5 = "Windows Registry Editor Version 5.00";
constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeExpandString = 2;
constexpr std::uint32_t kTypeDword = 4;
constexpr std::uint32_t kTypeMultiString = 7;
constexpr std::uint32_t kTypeBinary = 3;

std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// UTF-16LE bytes to UTF-8; an unpaired surrogate becomes U+FFFD, an odd last byte is dropped.
std::string Utf16LeToUtf8(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(
            ReadLittleEndian(reinterpret_cast<const unsigned char*>(bytes.data() + i), 2));
    const auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; };
    const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1]))
            ++i;
        else if (isHigh(units[i]) || isLow(units[i]))
            units[i] = 0xFFFD;
    }
    return Utf16ToUtf8(units);
}

std::string DecodeText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return Utf16LeToUtf8(bytes.substr(2));
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    return std::string(bytes);
}

// Physical lines joined where a line ends with a backslash (the editor wraps long hex lists so).
std::vector<std::string> LogicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    bool continuing = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line = TrimBlanks(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (continuing) {
            current += line;
        } else {
            current.assign(line);
        }
        continuing = !current.empty() && current.back() == '\\' && current.front() != '[';
        if (continuing) {
            current.pop_back();
            if (start > text.size())
                lines.push_back(current);
            continue;
        }
        lines.push_back(current);
    }
    return lines;
}

// A quoted text with the escapes \\ and \"; text starts at the opening quote. Moves text past
// the closing quote; nothing when the quote is not closed.
std::optional<std::string> ReadQuoted(std::string_view& text) {
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string result;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            result += text[++i];
        } else if (c == '"') {
            text.remove_prefix(i + 1);
            return result;
        } else {
            result += c;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ParseHexBytes(std::string_view text) {
    std::string bytes;
    text = TrimBlanks(text);
    if (text.empty())
        return bytes;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        std::string_view item = TrimBlanks(text.substr(start, comma - start));
        if (item.empty() || item.size() > 2)
            return std::nullopt;
        unsigned value = 0;
        for (char c : item) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                           ? c - '0'
                                                           : std::tolower(c) - 'a' + 10);
        }
        bytes += static_cast<char>(value);
        start = comma + 1;
    }
    return bytes;
}

struct ParsedValue {
    bool remove = false;
    RegistryFileValue value;
};

std::optional<ParsedValue> ParseData(std::string_view text, bool version5) {
    text = TrimBlanks(text);
    ParsedValue parsed;
    if (text == "-") {
        parsed.remove = true;
        return parsed;
    }
    if (!text.empty() && text.front() == '"') {
        auto string = ReadQuoted(text);
        if (!string || !TrimBlanks(text).empty())
            return std::nullopt;
        parsed.value = {kTypeString, *string + '\0'};
        return parsed;
    }
    std::string lower = Lower(text);
    if (lower.starts_with("dword:")) {
        std::string_view digits = TrimBlanks(text.substr(6));
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        std::uint32_t number = 0;
        for (char c : digits) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
            number =
                number * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                             ? c - '0'
                                                             : std::tolower(c) - 'a' + 10);
        }
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
        parsed.value = {kTypeDword, bytes};
        return parsed;
    }
    std::uint32_t type = kTypeBinary;
    size_t dataStart = 0;
    if (lower.starts_with("hex:")) {
        dataStart = 4;
    } else if (lower.starts_with("hex(")) {
        size_t close = lower.find("):");
        if (close == std::string::npos || close == 4 || close > 12)
            return std::nullopt;
        type = 0;
        for (size_t i = 4; i < close; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(lower[i])))
                return std::nullopt;
            type = type * 16 + static_cast<std::uint32_t>(
                                   std::isdigit(lower[i]) ? lower[i] - '0' : lower[i] - 'a' + 10);
        }
        dataStart = close + 2;
    } else {
        return std::nullopt;
    }
    auto bytes = ParseHexBytes(text.substr(dataStart));
    if (!bytes)
        return std::nullopt;
    // Version 5 files keep string data in UTF-16LE; the launcher reads narrow strings.
    bool stringType = type == kTypeString || type == kTypeExpandString || type == kTypeMultiString;
    parsed.value = {type, version5 && stringType ? Utf16LeToUtf8(*bytes) : *bytes};
    return parsed;
}

std::string_view StripOuterBackslashes(std::string_view keyPath) {
    while (!keyPath.empty() && keyPath.front() == '\\')
        keyPath.remove_prefix(1);
    while (!keyPath.empty() && keyPath.back() == '\\')
        keyPath.remove_suffix(1);
    return keyPath;
}

// The path below HKEY_LOCAL_MACHINE of a section's key, as spelled, or nothing for other roots.
std::optional<std::string> MachinePath(std::string_view sectionKey) {
    for (std::string_view root : {"hkey_local_machine", "hklm"}) {
        std::string lower = Lower(sectionKey);
        if (lower == root)
            return std::string();
        if (lower.size() > root.size() && lower.starts_with(root) && lower[root.size()] == '\\')
            return std::string(StripOuterBackslashes(sectionKey.substr(root.size() + 1)));
    }
    return std::nullopt;
}

} // namespace

std::string NormalizeRegistryPath(std::string_view keyPath) {
    return Lower(StripOuterBackslashes(keyPath));
}

RegistryFile RegistryFile::Parse(std::string_view bytes) {
    RegistryFile registry;
    std::vector<std::string> lines = LogicalLines(DecodeText(bytes));
    size_t index = 0;
    while (index < lines.size() && lines[index].empty())
        ++index;
    if (index == lines.size())
        return registry;
    bool version5 = lines[index] == kHeaderVersion5;
    if (!version5 && lines[index] != kHeaderVersion4)
        return registry;

    std::optional<std::string> section;
    for (++index; index < lines.size(); ++index) {
        std::string_view line = lines[index];
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            section.reset();
            if (line.back() != ']')
                continue;
            std::string_view name = line.substr(1, line.size() - 2);
            bool remove = !name.empty() && name.front() == '-';
            auto spelled = MachinePath(remove ? name.substr(1) : name);
            if (!spelled)
                continue;
            const std::string path = NormalizeRegistryPath(*spelled);
            if (remove) {
                registry.DeleteKey(path);
            } else {
                registry.keys_[path];
                registry.spellings_.emplace(path, *spelled);
                section = path;
            }
            continue;
        }
        if (!section)
            continue;
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            auto quoted = ReadQuoted(line);
            if (!quoted)
                continue;
            name = Lower(*quoted);
        }
        line = TrimBlanks(line);
        if (line.empty() || line.front() != '=')
            continue;
        auto parsed = ParseData(line.substr(1), version5);
        if (!parsed)
            continue;
        auto& values = registry.keys_[*section];
        if (parsed->remove)
            values.erase(name);
        else
            values[name] = parsed->value;
    }
    return registry;
}

void RegistryFile::DeleteKey(const std::string& normalizedPath) {
    for (auto it = keys_.begin(); it != keys_.end();) {
        const std::string& path = it->first;
        bool below = normalizedPath.empty() ||
                     (path.starts_with(normalizedPath) && (path.size() == normalizedPath.size() ||
                                                           path[normalizedPath.size()] == '\\'));
        it = below ? keys_.erase(it) : std::next(it);
    }
}

std::vector<std::string> RegistryFile::SubKeyNames(std::string_view keyPath) const {
    const std::string path = NormalizeRegistryPath(keyPath);
    const std::string prefix = path.empty() ? path : path + "\\";
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);
         ++it) {
        const std::string_view below = std::string_view(it->first).substr(prefix.size());
        const std::size_t length = below.substr(0, below.find('\\')).size();
        if (length == 0 || !seen.insert(std::string(below.substr(0, length))).second)
            continue;
        // Lower-casing keeps the length, so the spelled path has the name at the same place.
        auto spelled = spellings_.find(it->first);
        names.push_back(spelled == spellings_.end() || spelled->second.size() != it->first.size()
                            ? std::string(below.substr(0, length))
                            : spelled->second.substr(prefix.size(), length));
    }
    // The registry lists subkeys in the order of their names, whatever their case.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

bool RegistryFile::KeyExists(std::string_view keyPath) const {
    std::string path = NormalizeRegistryPath(keyPath);
    if (path.empty())
        return true;
    auto it = keys_.lower_bound(path);
    if (it == keys_.end() || !it->first.starts_with(path))
        return false;
    // The first key at or after the path either is it or, when it is a subkey, starts with
    // "path\"; a sibling such as "path2" sorts after "path\".
    for (; it != keys_.end() && it->first.starts_with(path); ++it) {
        if (it->first.size() == path.size() || it->first[path.size()] == '\\')
            return true;
    }
    return false;
}

const RegistryFileValue* RegistryFile::FindValue(std::string_view keyPath,
                                                 std::string_view name) const {
    auto key = keys_.find(NormalizeRegistryPath(keyPath));
    if (key == keys_.end())
        return nullptr;
    auto value = key->second.find(Lower(name));
    return value == key->second.end() ? nullptr : &value->second;
}

void RegistryFile::SetValue(std::string_view keyPath, std::string_view name,
                            RegistryFileValue value) {
    keys_[NormalizeRegistryPath(keyPath)][Lower(name)] = std::move(value);
}

} // namespace platform::posix
