// The hand-written class file read back the way a VM reads it: every index resolves, every
// length fits, nothing is left over, and it declares what the launcher registers.
#include "bridge/splash_class_bytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

class ClassFileReader {
  public:
    unsigned U1() {
        EXPECT_LT(at_, kSplashClassBytes.size()) << "read past the end";
        return at_ < kSplashClassBytes.size() ? kSplashClassBytes[at_++] : 0;
    }
    unsigned U2() { return U1() << 8 | U1(); }
    std::string Text(std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>(U1()));
        return text;
    }
    bool AtEnd() const { return at_ == kSplashClassBytes.size(); }

  private:
    std::size_t at_ = 0;
};

constexpr unsigned kUtf8 = 1, kClass = 7;
constexpr unsigned kPublic = 0x0001, kStatic = 0x0008, kFinal = 0x0010, kSuper = 0x0020,
                   kNative = 0x0100;

struct ConstantPool {
    std::vector<unsigned> tags;
    std::vector<std::string> texts;
    std::vector<unsigned> classNames;

    std::string Utf8(unsigned index) const {
        EXPECT_TRUE(index > 0 && index < tags.size() && tags[index] == kUtf8) << index;
        return index < texts.size() ? texts[index] : "";
    }
    std::string ClassName(unsigned index) const {
        EXPECT_TRUE(index > 0 && index < tags.size() && tags[index] == kClass) << index;
        return index < classNames.size() ? Utf8(classNames[index]) : "";
    }
};

TEST(SplashClassBytes, AreAWholeClassFileDeclaringTheRegisteredNative) {
    ClassFileReader in;
    EXPECT_EQ(in.Text(4), "\xCA\xFE\xBA\xBE");
    EXPECT_EQ(in.U2(), 0u);  // minor version
    EXPECT_LE(in.U2(), 52u); // a version that Java 8 loads too

    ConstantPool pool;
    const unsigned count = in.U2();
    pool.tags.assign(count, 0);
    pool.texts.assign(count, "");
    pool.classNames.assign(count, 0);
    for (unsigned i = 1; i < count; ++i) {
        pool.tags[i] = in.U1();
        if (pool.tags[i] == kUtf8)
            pool.texts[i] = in.Text(in.U2());
        else if (pool.tags[i] == kClass)
            pool.classNames[i] = in.U2();
        else
            FAIL() << "entry " << i << " has the unexpected tag " << pool.tags[i];
    }

    EXPECT_EQ(in.U2(), kPublic | kFinal | kSuper);
    EXPECT_EQ(pool.ClassName(in.U2()), kSplashClassName);
    EXPECT_EQ(pool.ClassName(in.U2()), "java/lang/Object");
    EXPECT_EQ(in.U2(), 0u); // interfaces
    EXPECT_EQ(in.U2(), 0u); // fields
    ASSERT_EQ(in.U2(), 1u); // methods
    EXPECT_EQ(in.U2(), kPublic | kStatic | kNative);
    EXPECT_EQ(pool.Utf8(in.U2()), kSplashCloseName);
    EXPECT_EQ(pool.Utf8(in.U2()), kSplashCloseSignature);
    EXPECT_EQ(in.U2(), 0u); // a native method has no Code attribute
    EXPECT_EQ(in.U2(), 0u); // class attributes
    EXPECT_TRUE(in.AtEnd());
}

} // namespace
