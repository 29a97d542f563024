// The registry editor's text format as the POSIX registry stand-in reads it.
#include "platform/posix/registry_file.h"

#include <gtest/gtest.h>

#include <string>

using platform::posix::RegistryFile;

namespace {

// Renders a value as its decimal type number, a colon and the raw data, so that one comparison
// checks both. The string "1" reads as "1:1" plus a zero byte, because the stored data includes
// the terminator; a null result from FindValue reads as "missing".
std::string Value(const RegistryFile& file, const char* key, const char* name) {
    const auto* value = file.FindValue(key, name);
    return value ? std::to_string(value->type) + ":" + value->data : "missing";
}

// Little-endian UTF-16 with its byte order mark: "A" becomes FF FE 41 00. Adding a zero byte to
// each char is right for ASCII input and nothing beyond it.
std::string Utf16(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The length is given because a view made from the literal alone would stop at the zero byte and
// be empty.
constexpr std::string_view kZero("\0", 1);

TEST(RegistryFile, ReadsTheValueForms) {
    const std::string text = "REGEDIT4\r\n"
                             "\r\n"
                             "; a comment\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo]\r\n"
                             "@=\"default\"\r\n"
                             "\"Path\"=\"C:\\\\Program Files\\\\\\\"Demo\\\"\"\r\n"
                             "\"Count\"=dword:0000001f\r\n"
                             "\"Blob\"=hex:01,02,\\\r\n"
                             "  03\r\n"
                             "\"Expand\"=hex(2):25,41,25,00\r\n"
                             "\"Typed\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                             "[HKEY_CURRENT_USER\\SOFTWARE\\Demo]\r\n"
                             "\"Other\"=\"user\"\r\n";
    RegistryFile file = RegistryFile::Parse(text);
    // Spelled in another case than in the file, as is "path" below, so the lookups also prove that
    // case does not matter.
    const char* key = "software\\DEMO";
    EXPECT_EQ(Value(file, key, ""), "1:default" + std::string(kZero));
    // In the text itself a backslash is written as two and a quote as backslash and quote; the
    // parser has to undo that layer.
    EXPECT_EQ(Value(file, key, "path"), "1:C:\\Program Files\\\"Demo\"" + std::string(kZero));
    // The dword 0000001f is held as little-endian bytes 1F 00 00 00. The length 6 counts "4:" and
    // those four bytes; without it the expected string would end at the first zero.
    EXPECT_EQ(Value(file, key, "Count"), std::string("4:\x1f\0\0\0", 6));
    // The backslash at the end of the hex line joins the next line to it, giving one value of
    // three bytes with type 3.
    EXPECT_EQ(Value(file, key, "Blob"), "3:\x01\x02\x03");
    EXPECT_EQ(Value(file, key, "Expand"), "2:%A%" + std::string(kZero));
    // The type in the brackets is hexadecimal, so hex(b) is type 11. The eight data bytes are left
    // out of the comparison.
    EXPECT_EQ(Value(file, key, "Typed").substr(0, 3), "11:");
    EXPECT_EQ(Value(file, key, "Other"), "missing"); // another root is not the machine's
}

TEST(RegistryFile, ReadsVersion5InUtf16WithStringDataConverted) {
    // In this version the bytes of a hex(2) value are UTF-16 as well: 2f,00,78,00,00,00 is "/x"
    // and a two-byte terminator, which must come out as "/x" and a single zero byte.
    RegistryFile file = RegistryFile::Parse(
        Utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A\\B]\r\n"
              "\"Home\"=\"/opt/j\"\r\n\"E\"=hex(2):2f,00,78,00,00,00\r\n"));
    // "A" has no section of its own; it exists because A\B does.
    EXPECT_TRUE(file.KeyExists("A"));
    EXPECT_TRUE(file.KeyExists("a\\b"));
    EXPECT_EQ(Value(file, "A\\B", "Home"), "1:/opt/j" + std::string(kZero));
    EXPECT_EQ(Value(file, "A\\B", "E"), "2:/x" + std::string(kZero));
}

TEST(RegistryFile, Utf16TextKeepsPairsAndReplacesLoneSurrogates) {
    // "v"="<U+1F600><lone low><lone high>": the pair is one character, each lone half U+FFFD.
    std::string text = Utf16("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=\"");
    // The units in little-endian order: D83D DE00 is the pair, DC00 the lone low half, D800 the
    // lone high half. Explicit lengths keep the zero bytes in the literals.
    text += std::string("\x3D\xD8\x00\xDE", 4) + std::string("\x00\xDC", 2) +
            std::string("\x00\xD8", 2);
    // Utf16 puts a byte order mark in front each time; dropping its two bytes keeps a stray U+FEFF
    // out of the value.
    text += Utf16("\"\r\n").substr(2);
    const RegistryFile file = RegistryFile::Parse(text);
    EXPECT_EQ(Value(file, "K", "v"),
              "1:\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD" + std::string(kZero));
}

TEST(RegistryFile, DeletesKeysAndValues) {
    // K is opened a second time to delete "w", which must leave "v" from the first section alone.
    // K2 is there to show that deleting below K does not touch a key whose name merely begins the
    // same way.
    RegistryFile file = RegistryFile::Parse("REGEDIT4\n"
                                            "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"1\"\n\"w\"=\"2\"\n"
                                            "[HKEY_LOCAL_MACHINE\\K\\Sub]\n"
                                            "[HKEY_LOCAL_MACHINE\\K2]\n"
                                            "[HKEY_LOCAL_MACHINE\\K]\n\"w\"=-\n"
                                            "[-HKEY_LOCAL_MACHINE\\K\\Sub]\n");
    EXPECT_TRUE(file.KeyExists("K"));
    EXPECT_FALSE(file.KeyExists("K\\Sub"));
    EXPECT_TRUE(file.KeyExists("K2"));
    EXPECT_EQ(Value(file, "K", "w"), "missing");
    EXPECT_EQ(Value(file, "K", "v"), "1:1" + std::string(kZero));

    // Deleting a key takes the keys below it along, and K does not live on as the parent of a
    // deleted K\Sub.
    file =
        RegistryFile::Parse("REGEDIT4\n[HKEY_LOCAL_MACHINE\\K\\Sub]\n[-HKEY_LOCAL_MACHINE\\K]\n");
    EXPECT_FALSE(file.KeyExists("K\\Sub"));
    EXPECT_FALSE(file.KeyExists("K"));
}

TEST(RegistryFile, SkipsBadLinesAndRefusesUnknownFiles) {
    RegistryFile file = RegistryFile::Parse("REGEDIT4\n"
                                            "\"orphan\"=\"before any key\"\n"
                                            "[HKEY_LOCAL_MACHINE\\K]\n"
                                            "\"open\"=\"no closing quote\n"
                                            "\"bad\"=dword:123456789\n"
                                            "\"hex\"=hex:1,zz\n"
                                            "\"junk\"=\"x\" trailing\n"
                                            "no equals sign\n"
                                            "[HKEY_LOCAL_MACHINE\\Unclosed\n"
                                            "\"good\"=\"yes\"\n");
    // Each name fails for its own reason: no key yet, no closing quote, nine digits where a dword
    // has at most eight, a pair that is not hex, and text after the closing quote.
    for (const char* name : {"orphan", "open", "bad", "hex", "junk"})
        EXPECT_EQ(Value(file, "K", name), "missing") << name;
    EXPECT_FALSE(file.KeyExists("Unclosed"));
    // The unclosed section line leaves no current key: "good" belongs nowhere.
    EXPECT_EQ(Value(file, "K", "good"), "missing");

    // Without a known header line the whole text is refused, even though its section and value are
    // well formed.
    EXPECT_FALSE(RegistryFile::Parse("[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"1\"\n").KeyExists("K"));
    // A byte order mark followed by half a UTF-16 unit: an odd length must not lead to a key or a
    // read past the end.
    EXPECT_FALSE(RegistryFile::Parse(std::string("\xFF\xFE\x52", 3)).KeyExists("K"));
}

TEST(RegistryFile, KeyExistsForParentsButNotForSiblingsWithALongerName) {
    // HKLM is accepted as the short form of HKEY_LOCAL_MACHINE.
    RegistryFile file = RegistryFile::Parse("REGEDIT4\n[HKLM\\Software\\Vendor2\\Product]\n");
    EXPECT_TRUE(file.KeyExists("software\\vendor2"));
    // "Vendor" and "Prod" are prefixes of the stored text but end in the middle of a name; a match
    // has to end at a backslash or at the end of the key.
    EXPECT_FALSE(file.KeyExists("Software\\Vendor"));
    EXPECT_FALSE(file.KeyExists("Software\\Vendor2\\Prod"));
}

TEST(RegistryFile, SubKeyNamesAsSpelledOnceEachAlsoForKeysOnlyNamedByDeeperSections) {
    RegistryFile file = RegistryFile::Parse(
        "REGEDIT4\n[HKLM\\SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.8.7-hotspot\\hotspot\\MSI]\n"
        "[HKLM\\SOFTWARE\\Eclipse Adoptium\\JDK\\21.0.1.12-hotspot]\n"
        "[HKLM\\SOFTWARE\\Eclipse Adoptium\\JDK\\21.0.1.12-hotspot\\hotspot]\n"
        "[HKLM\\SOFTWARE\\Eclipse Adoptium\\JDK2]\n");
    EXPECT_EQ(file.SubKeyNames("software\\eclipse adoptium\\jdk"),
              (std::vector<std::string>{"17.0.8.7-hotspot", "21.0.1.12-hotspot"}));
    // The query may differ in case, but the names come back as the file spells them, ready to be
    // used in further paths.
    EXPECT_EQ(file.SubKeyNames("SOFTWARE\\Eclipse Adoptium"),
              (std::vector<std::string>{"JDK", "JDK2"}));
    EXPECT_TRUE(file.SubKeyNames("SOFTWARE\\Eclipse Adoptium\\JDK2").empty());
    EXPECT_TRUE(file.SubKeyNames("SOFTWARE\\Nothing").empty());
}

} // namespace
