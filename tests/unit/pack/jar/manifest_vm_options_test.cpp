// The VM options that java -jar's manifest attributes stand for.
#include "pack/jar/manifest_vm_options.h"

#include <gtest/gtest.h>

TEST(ManifestVmOptions, AttributesBecomeTheOptionsJavaJarActsOn) {
    struct Case {
        const char* what;
        const char* manifest;
        std::vector<std::string> options;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"none", "Manifest-Version: 1.0\r\nMain-Class: a.B\r\n\r\n", {}, 0},
        {"words over a continuation line",
         "Add-Opens: java.base/java.lang java.base/ja\r\n va.util\r\n\r\n",
         {"--add-opens=java.base/java.lang=ALL-UNNAMED",
          "--add-opens=java.base/java.util=ALL-UNNAMED"},
         0},
        {"names in any case, exports and native access",
         "add-exports: jdk.internal.vm.ci/jdk.vm.ci.code\nENABLE-NATIVE-ACCESS: ALL-UNNAMED\n",
         {"--add-exports=jdk.internal.vm.ci/jdk.vm.ci.code=ALL-UNNAMED",
          "--enable-native-access=ALL-UNNAMED"},
         0},
        {"words that are no module/package are passed over",
         "Add-Opens: java.base /java.lang java.base/ a/b=c a/b/c x/y\n",
         {"--add-opens=x/y=ALL-UNNAMED"},
         5},
        {"native access for a named module", "Enable-Native-Access: com.example\n", {}, 1},
        {"only the main section counts", "Main-Class: a.B\n\nName: a/\nAdd-Opens: x/y\n", {}, 0},
        {"agent and splash screen",
         "Launcher-Agent-Class: a.Agent\nSplashScreen-Image: s.png\n",
         {},
         2},
    };
    for (const Case& c : cases) {
        const ManifestVmOptions found = ManifestVmOptionsOf(c.manifest);
        EXPECT_EQ(found.options, c.options) << c.what;
        EXPECT_EQ(found.summary.size(), c.options.size()) << c.what;
        EXPECT_EQ(found.warnings.size(), c.warnings) << c.what;
    }
}
