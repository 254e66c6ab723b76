/*
 * Holds one shared screen object for the process and reads its version text as a number.
 */
#include "platform/ui/Screen.h"

#include <cstdlib>

Screen& Screen::mainScreen()
{
    static Screen screen;
    return screen;
}

double Screen::systemVersionNumber() const
{
    return std::strtod(m_systemVersion.c_str(), nullptr);
}
