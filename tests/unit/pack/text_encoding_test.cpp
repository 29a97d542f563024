// The packer's mark of UTF-8 texts, and its refusal to mark texts of an unknown code page.
#include "pack/text_encoding.h"

#include "pack/launcher_format.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Resource Text(const char* type, const std::string& text) {
    return {ResourceName::Text(type), ResourceName::Number(1), 1033, {text.begin(), text.end()}};
}

long MarkCount(const ResourceList& resources) {
    return std::count_if(resources.begin(), resources.end(), [](const Resource& r) {
        return r.type == ResourceName::Text("TEXT-ENCODING") &&
               r.name == ResourceName::Number(9100) &&
               std::string(r.bytes.begin(), r.bytes.end()) == "UTF-8";
    });
}

TEST(TextEncodingMark, IsAddedWhenEveryKeptTextReadsTheSameEitherWay) {
    ResourceList resources = {Text("MAIN-CLASS", "com.example.Main"), Text("CLASS-PATH", " ")};
    MarkTextsAsUtf8(resources, {"MAIN-CLASS"});
    EXPECT_EQ(MarkCount(resources), 1);
}

TEST(TextEncodingMark, IsAddedOverNewTextsOutsideAscii) {
    ResourceList resources = {Text("VM-OPTIONS", "-Dapp.title=Grüße")};
    MarkTextsAsUtf8(resources, {"VM-OPTIONS"});
    EXPECT_EQ(MarkCount(resources), 1);
}

TEST(TextEncodingMark, IsNotAddedTwice) {
    ResourceList resources = {Text("CLASS-PATH", "#lib\\Bücher.jar")};
    MarkTextsAsUtf8(resources, {"CLASS-PATH"});
    ASSERT_EQ(MarkCount(resources), 1);
    MarkTextsAsUtf8(resources, {});
    EXPECT_EQ(MarkCount(resources), 1);
}

TEST(TextEncodingMark, StaysAwayWhenTheRequestRemovesOrGivesIt) {
    ResourceList resources = {Text("CLASS-PATH", "#lib\\B\xFC"
                                                 "cher.jar")};
    MarkTextsAsUtf8(resources, {"TEXT-ENCODING"});
    EXPECT_EQ(MarkCount(resources), 0);
}

TEST(TextEncodingMark, RefusesToRelabelAKeptTextOfAnUnknownCodePage) {
    // An older packer wrote this text in the ANSI code page of its machine ("ü" in 1252).
    ResourceList resources = {Text("CLASS-PATH", "#lib\\B\xFC"
                                                 "cher.jar"),
                              Text("MAIN-CLASS", "com.example.Main")};
    try {
        MarkTextsAsUtf8(resources, {"MAIN-CLASS"});
        FAIL() << "marked a text of an unknown code page";
    } catch (const PackError& error) {
        EXPECT_NE(std::string(error.what()).find("CLASS-PATH"), std::string::npos) << error.what();
    }
    EXPECT_EQ(MarkCount(resources), 0);
}

} // namespace
