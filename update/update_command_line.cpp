#include "update/update_command_line.h"

namespace {

std::string CutToLimit(std::string line) {
    if (line.size() > kUpdateLineFormattedLimit)
        line.resize(kUpdateLineFormattedLimit);
    return line;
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
    line = CutToLimit(std::move(line));
    for (int i = 0; i < count; ++i) {
        line += ' ';
        line += arguments[i];
    }
    return line;
}
