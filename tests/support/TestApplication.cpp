#include "tests/support/TestApplication.h"

// Nothing else may go into this file: a program that defines its own makeTestApplication() must
// never need anything from it.
std::shared_ptr<void> makeTestApplication(int&, char**)
{
    return nullptr;
}
