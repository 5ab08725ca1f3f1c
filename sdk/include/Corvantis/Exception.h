#ifndef CORVANTIS_EXCEPTION_H
#define CORVANTIS_EXCEPTION_H

#include <exception>
#include <string>

#include "CorvantisPlatform.h"
#include <Corvantis/GeneratedEnums.h>

namespace Corvantis
{
    // The one error type the SDK throws. The code is one of the Error values
    // (CORVANTIS_ERR_...); the full message adds where the error was raised.
    class CORV_API Exception : public std::exception
    {
      public:
        Exception();
        Exception(int error, const std::string &message);
        Exception(int line, const char *fileName, const char *funcName, const char *message, int error);
        Exception(const Exception &other);
        Exception &operator=(const Exception &other);
        ~Exception() noexcept override;

        int GetError() const;
        const char *GetErrorMessage() const;
        const char *GetFullErrorMessage() const;
        const char *GetFileName() const;
        const char *GetFunctionName() const;
        const char *GetBuildDate() const;
        const char *GetBuildTime() const;
        int GetLineNumber() const;
        const char *what() const noexcept override;

      private:
        int m_error;
        int m_line;
        std::string m_message;
        std::string m_fullMessage;
        std::string m_fileName;
        std::string m_funcName;
    };
} // namespace Corvantis

// Raises a Corvantis::Exception carrying the throw site.
#define CORV_THROW(code, msg) throw ::Corvantis::Exception(__LINE__, __FILE__, __func__, (msg), (code))

#endif
