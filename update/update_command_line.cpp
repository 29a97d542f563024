#include "update/update_command_line.h"

#include "platform/unicode_text.h"

namespace {

// Cut between characters, so that the client (and the UTF-16 conversion on Windows) is handed
// whole UTF-8 characters only.
std::string CutToLimit(const std::string& line) {
    return std::string(platform::Utf8PrefixWithin(line, kUpdateLineFormattedLimit));
}

std::string CommonFields(const UpdateLineFields& fields) {
    std::string line = fields.clientPath;
    for (const char* field : {fields.baseName, fields.updatePath, fields.directory}) {
        line += ' ';
        line += field;
    }
    return line;
}

} // namespace

std::string BuildUpdateCheckLine(const UpdateLineFields& fields) {
    return CutToLimit(CommonFields(fields)) + " -check";
}

std::string BuildUpdateApplyLine(const UpdateLineFields& fields, int count,
                                 const char* const* arguments) {
    std::string line = CommonFields(fields);
    line += ' ';
    line += fields.directory;
    line += fields.separator;
    line += fields.baseName;
    line = CutToLimit(line);
    for (int i = 0; i < count; ++i) {
        line += ' ';
        line += arguments[i];
    }
    return line;
}
