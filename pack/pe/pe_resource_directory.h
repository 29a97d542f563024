// The PE resource directory: the three-level tree (type, name, language) the Windows loader
// searches, read from an image and built anew from a resource list.
#pragma once

#include "pack/byte_view.h"
#include "pack/pe/pe_headers.h"
#include "pack/resource_model.h"

#include <cstdint>

// The order the loader's binary search relies on: string names before numeric ids; strings by
// their UTF-16 code units (ASCII letters compared as upper case, as the lookup upper-cases the
// name it is given), a prefix before its extensions; ids ascending.
bool ResourceNameLess(const ResourceName& a, const ResourceName& b);

// Every resource of the image's resource directory (none when the image has no directory).
// Throws PackError for any offset, size or structure that is out of range or loops.
ResourceList ReadResourceDirectory(const Bytes& image, const PeHeaders& headers);

// The contents of a resource section at sectionRva holding exactly these resources: directory
// tables, data entries, names, then the data, each resource's data 8-byte aligned.
// Throws PackError when two resources share type, name and language.
Bytes BuildResourceDirectory(const ResourceList& resources, std::uint32_t sectionRva);

// The same section as it is written: the directory tables, names and padding up to the data, then
// each resource's data in order, 8-byte aligned.
struct ResourceSectionPlan {
    Bytes tables;
    std::vector<const Resource*> data; // pointing into the list planned from
    std::uint64_t size = 0;            // of the whole section
};
ResourceSectionPlan PlanResourceSection(const ResourceList& resources, std::uint32_t sectionRva);
class ResourceDataWriter;
void WriteResourceSection(const ResourceSectionPlan& plan, ResourceDataWriter& data);
