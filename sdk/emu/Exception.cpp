/*
 * Builds the SDK's exception objects. Each one keeps its error code, message, source line, base
 * file name and function name. It also builds one combined text at construction, and both what()
 * and GetFullErrorMessage return that text. The helpers in the anonymous namespace produce that
 * text, and every accessor returns a pointer into a member string, so the pointer stays valid only
 * while the exception object lives.
 */
#include <Corvantis/Corvantis.h>

#include <cstring>

namespace Corvantis
{
    namespace
    {
        // Cuts the path at the last '/' only, so a path that uses backslashes is returned whole. A
        // null path becomes the empty string; for example, "src/a/Foo.cpp" gives "Foo.cpp".
        const char *BaseName(const char *path)
        {
            if (!path)
                return "";
            const char *slash = std::strrchr(path, '/');
            return slash ? slash + 1 : path;
        }

        std::string FullMessage(int error, int line, const std::string &file, const std::string &func,
                                const std::string &message)
        {
            std::string full;
            if (!func.empty())
            {
                full += func;
                full += "() ";
            }
            if (!file.empty())
            {
                full += "at ";
                full += file;
                full += ":";
                full += std::to_string(line);
                full += " ";
            }
            full += "[error ";
            full += std::to_string(error);
            full += "] ";
            full += message;
            return full;
        }
    } // namespace

    Exception::Exception() : Exception(CORVANTIS_ERR_SUCCESS, std::string()) {}

    // Has no source location, so the full text is just "[error N] message".
    Exception::Exception(int error, const std::string &message)
        : m_error(error), m_line(0), m_message(message), m_fullMessage(FullMessage(error, 0, "", "", message))
    {
    }

    // Turns null file, function or message pointers into empty strings before the full text is
    // built from the members.
    Exception::Exception(int line, const char *fileName, const char *funcName, const char *message, int error)
        : m_error(error), m_line(line), m_message(message ? message : ""), m_fileName(BaseName(fileName)),
          m_funcName(funcName ? funcName : "")
    {
        m_fullMessage = FullMessage(m_error, m_line, m_fileName, m_funcName, m_message);
    }

    Exception::Exception(const Exception &other) = default;
    Exception &Exception::operator=(const Exception &other) = default;
    Exception::~Exception() noexcept = default;

    int Exception::GetError() const { return m_error; }
    const char *Exception::GetErrorMessage() const { return m_message.c_str(); }
    const char *Exception::GetFullErrorMessage() const { return m_fullMessage.c_str(); }
    const char *Exception::GetFileName() const { return m_fileName.c_str(); }
    const char *Exception::GetFunctionName() const { return m_funcName.c_str(); }
    // __DATE__ and __TIME__ expand when this file is compiled, so they give the library build
    // time, not the time of the throw.
    const char *Exception::GetBuildDate() const { return __DATE__; }
    const char *Exception::GetBuildTime() const { return __TIME__; }
    int Exception::GetLineNumber() const { return m_line; }
    const char *Exception::what() const noexcept { return m_fullMessage.c_str(); }
} // namespace Corvantis
