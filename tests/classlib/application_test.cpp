/*
 * Checks the component names that the one TApplication instance holds: lookup ignores letter case,
 * a name belongs to one component at a time, and only its owner can release it.
 */
#include "classlib/Application.h"
#include "classlib/Errors.h"

#include <gtest/gtest.h>

using namespace quillmark::classlib;

TEST(Application, SecondComponentOfTheSameNameRaises)
{
    TApplication &app = TApplication::Instance();
    int first = 0, second = 0;
    app.RegisterComponentName("Xfukkm5591", &first);
    EXPECT_EQ(app.FindComponent("XFUKKM5591"), &first);
    EXPECT_THROW(app.RegisterComponentName("xfukkm5591", &second), EComponentError);
    EXPECT_NO_THROW(app.RegisterComponentName("Xfukkm5591", &first));   // same component again

    // Only the owner frees the name.
    app.UnregisterComponentName("Xfukkm5591", &second);
    EXPECT_EQ(app.FindComponent("Xfukkm5591"), &first);
    app.UnregisterComponentName("Xfukkm5591", &first);
    EXPECT_EQ(app.FindComponent("Xfukkm5591"), nullptr);
    EXPECT_NO_THROW(app.RegisterComponentName("Xfukkm5591", &second));
    // The instance outlives the test, so the name is released again.
    app.UnregisterComponentName("Xfukkm5591", &second);
}

TEST(Application, EmptyNamesAreNeverRegistered)
{
    TApplication &app = TApplication::Instance();
    int a = 0, b = 0;
    // Two different components share the empty name without a conflict, and neither can be found
    // by it.
    app.RegisterComponentName("", &a);
    EXPECT_NO_THROW(app.RegisterComponentName("", &b));
    EXPECT_EQ(app.FindComponent(""), nullptr);
}
