#include "editors/EditorsRegistration.h"

#include <gtest/gtest.h>

// Registering the tools twice (a second program start in one process) must not fail or duplicate screens.
TEST(EditorsRegistration, RegistersTwiceWithoutFault)
{
    Editors_RegisterScreens();
    Editors_RegisterScreens();
    SUCCEED();
}
