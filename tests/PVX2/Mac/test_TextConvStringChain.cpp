#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PVXPaths.h"
#include "PVXStrings.h"
#include "TempDir.h"

namespace {

// The lookup's placeholder for a missing key must never reach a caller, even
// when a table holds it as a value.
TEST(TextConvStringChain, NeverLeaksItsMarker) {
    qeltest::IsolatedEnvironment env;
    qeltest::TempDir resources;
    ASSERT_TRUE(
        resources.WriteFile("en/MarkerBack.strings", "\"both\" = \"back\";\n\"later\" = \"found\";\n"));
    ASSERT_TRUE(resources.WriteFile(
        "en/MarkerFront.strings",
        "\"both\" = \"front\";\n\"later\" = \"@@%%**%%@@\";\n\"only\" = \"@@%%**%%@@\";\n"));
    setenv("PVX_LANGUAGE", "en", 1);
    PVX::SetResourcesFolder(resources.Path());
    PVX::RegisterStringFile("MarkerBack");
    PVX::RegisterStringFile("MarkerFront");

    struct Case {
        const char* key;
        const char* def;
        std::string expect;
    } cases[] = {
        {"both", "", "front"},   // the table registered last wins
        {"later", "", "found"},  // a marker value counts as missing
        {"only", "", ""},        // ... down to the empty default
        {"only", "dflt", "dflt"}, {"absent", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PVX::GetResString(c.key, c.def), c.expect) << c.key;
    }
    PVX::SetResourcesFolder("");
    unsetenv("PVX_LANGUAGE");
}

}  // namespace
