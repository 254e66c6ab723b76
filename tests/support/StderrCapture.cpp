/*
 * Points the process's standard error descriptor at a file in the object's own temporary folder,
 * keeping a duplicate of the old descriptor that the destructor puts back. text() rereads the
 * whole file each time it is called.
 */
#include "tests/support/StderrCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace {
constexpr const char* kFileName = "stderr.txt";
}

StderrCapture::StderrCapture()
{
    // Flushing first keeps anything still buffered from before the capture out of the file.
    std::fflush(stderr);
    const int file = ::open((m_folder / kFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        throw std::runtime_error("could not open the file for standard error");
    m_savedDescriptor = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
}

StderrCapture::~StderrCapture()
{
    std::fflush(stderr);
    ::dup2(m_savedDescriptor, STDERR_FILENO);
    ::close(m_savedDescriptor);
}

std::string StderrCapture::text() const
{
    std::fflush(stderr);
    std::ifstream file(m_folder / kFileName, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}
