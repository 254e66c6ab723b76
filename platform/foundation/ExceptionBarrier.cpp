/*
 * Runs work and turns any exception it throws into a single log line, so nothing escapes this
 * noexcept call.
 */
#include "platform/foundation/ExceptionBarrier.h"

#include <exception>
#include <string>

#include "platform/foundation/Log.h"

void ExceptionBarrier::run(std::string_view what, const std::function<void()>& work) noexcept
{
    try {
        work();
    } catch (const std::exception& error) {
        Log::write(std::string(what) + " failed: " + error.what());
    } catch (...) {
        Log::write(std::string(what) + " failed with an exception of unknown type");
    }
}
