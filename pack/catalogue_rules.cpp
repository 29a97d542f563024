#include "pack/catalogue_rules.h"

#include "pack/launcher_format.h"

const CatalogueType& RequireCatalogueType(const std::string& type) {
    if (const CatalogueType* found = FindCatalogueType(type))
        return *found;
    throw PackError("unknown resource type '" + type + "' (" + CatalogueTypeList() + ")");
}

void CheckLauncherLimit(const std::string& type, std::size_t size) {
    if (RequireCatalogueType(type).limitsLength && size >= kResourceTextLimit)
        throw PackError(type + " text of " + std::to_string(size) +
                        " bytes: the launcher refuses texts of " +
                        std::to_string(kResourceTextLimit) + " bytes or more");
}
