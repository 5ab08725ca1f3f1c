/*
 * Declares the GenICam layer's string type. It keeps its text in one std::string member and
 * exposes it through virtual members, comparison and concatenation operators, an implicit
 * conversion to const char* and a stream output operator.
 */
#ifndef CORVANTIS_GENICAM_GCSTRING_H
#define CORVANTIS_GENICAM_GCSTRING_H

#include <cstddef>
#include <iosfwd>
#include <string>

#include "../CorvantisPlatform.h"

namespace Corvantis
{
    namespace GenICam
    {
        // The GenICam layer's string. Backed by std::string; the operations are virtual
        // and the class allocates through its own operator new/delete so that strings
        // created on one side of the library boundary can be freed on the other.
        class CORV_API gcstring
        {
          public:
            // Used as the default count of substr.
            static const size_t npos;
            static size_t _npos();

            // Class-specific allocation: a new gcstring expression and its delete use these
            // instead of the global operators, and the array forms pair new gcstring[n] with
            // delete[] the same way.
            static void *operator new(size_t size);
            static void operator delete(void *p);
            static void *operator new[](size_t size);
            static void operator delete[](void *p);

            gcstring();
            gcstring(const char *pc);
            gcstring(const char *pc, size_t n);
            gcstring(size_t count, char ch);
            gcstring(const gcstring &str);
            gcstring(const std::string &str);
            gcstring &operator=(const gcstring &str);
            gcstring &operator=(const char *pc);
            // Virtual, so deleting a gcstring through a base pointer runs the right destructor.
            virtual ~gcstring();

            virtual gcstring &append(const gcstring &str);
            virtual gcstring &append(size_t count, char ch);
            virtual gcstring &assign(const gcstring &str);
            virtual gcstring &assign(size_t count, char ch);
            virtual gcstring &assign(const char *pc);
            virtual gcstring &assign(const char *pc, size_t n);
            virtual int compare(const gcstring &str) const;
            virtual const char *c_str() const;
            virtual bool empty() const;
            virtual size_t find(char ch, size_t offset = 0) const;
            virtual size_t find(const gcstring &str, size_t offset = 0) const;
            virtual size_t find(const gcstring &str, size_t offset, size_t count) const;
            virtual size_t find(const char *pc, size_t offset = 0) const;
            virtual size_t find(const char *pc, size_t offset, size_t count) const;
            virtual size_t length() const;
            virtual size_t size() const;
            virtual void resize(size_t n);
            virtual size_t max_size() const;
            // Throws Corvantis::Exception (GENICAM_OUT_OF_RANGE) when offset > size().
            virtual gcstring substr(size_t offset = 0, size_t count = npos) const;
            virtual size_t find_first_of(const gcstring &str, size_t offset = 0) const;
            virtual size_t find_first_not_of(const gcstring &str, size_t offset = 0) const;
            virtual void swap(gcstring &Right);

            gcstring &operator+=(const gcstring &str);
            gcstring &operator+=(const char *pc);
            gcstring &operator+=(char ch);
            gcstring operator+(const gcstring &str) const;
            gcstring operator+(const char *pc) const;

            bool operator==(const gcstring &str) const;
            bool operator==(const char *pc) const;
            bool operator!=(const gcstring &str) const;
            bool operator!=(const char *pc) const;
            bool operator<(const gcstring &str) const;
            bool operator>(const gcstring &str) const;
            // Implicit, so a gcstring can be passed wherever a const char* is expected without
            // calling c_str.
            operator const char *() const;

            // Returns a copy of the held std::string; the body is inline, so it runs in the
            // caller's code.
            std::string ToStdString() const { return m_str; }

          private:
            // The held text; every member works on it.
            std::string m_str;
        };

        // Stream output of a gcstring, exported from the library like the class.
        CORV_API std::ostream &operator<<(std::ostream &os, const gcstring &str);
    } // namespace GenICam
} // namespace Corvantis

#endif
