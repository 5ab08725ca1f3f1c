/*
 * Implements gcstring as a thin wrapper over one std::string member, and every operation forwards
 * to that member. The wrapper adds tolerance of null input: null C strings construct, assign,
 * append and compare as empty or as no match instead of being dereferenced. The counted forms stop
 * at the first zero byte within the count. Class-level new and delete pass straight to the global
 * operators. substr reports a bad offset through the SDK's own exception rather than
 * std::out_of_range.
 */
#include <Corvantis/Corvantis.h>

#include <cstring>

#include <new>
#include <ostream>

namespace Corvantis
{
    namespace GenICam
    {
        // npos is the all-ones size_t, the same value as std::string::npos, so find results from
        // the wrapped string pass through unchanged.
        const size_t gcstring::npos = static_cast<size_t>(-1);
        size_t gcstring::_npos() { return npos; }

        void *gcstring::operator new(size_t size) { return ::operator new(size); }
        void gcstring::operator delete(void *p) { ::operator delete(p); }
        void *gcstring::operator new[](size_t size) { return ::operator new[](size); }
        void gcstring::operator delete[](void *p) { ::operator delete[](p); }

        // A null text is an empty string rather than a crash.
        gcstring::gcstring() = default;
        // A null pointer gives an empty string.
        gcstring::gcstring(const char *pc) : m_str(pc ? pc : "") {}
        // The counted forms stop at a zero byte: callers pass C strings that may be shorter than n.
        gcstring::gcstring(const char *pc, size_t n) : m_str(pc ? std::string(pc, strnlen(pc, n)) : std::string()) {}
        gcstring::gcstring(size_t count, char ch) : m_str(count, ch) {}
        // Copies the wrapped string's contents.
        gcstring::gcstring(const gcstring &str) : m_str(str.m_str) {}
        gcstring::gcstring(const std::string &str) : m_str(str) {}
        gcstring &gcstring::operator=(const gcstring &str)
        {
            m_str = str.m_str;
            return *this;
        }
        // Goes through assign(const char *) so that null assigns an empty string.
        gcstring &gcstring::operator=(const char *pc) { return assign(pc); }
        gcstring::~gcstring() = default;

        gcstring &gcstring::append(const gcstring &str)
        {
            m_str.append(str.m_str);
            return *this;
        }
        gcstring &gcstring::append(size_t count, char ch)
        {
            m_str.append(count, ch);
            return *this;
        }
        gcstring &gcstring::assign(const gcstring &str)
        {
            m_str = str.m_str;
            return *this;
        }
        gcstring &gcstring::assign(size_t count, char ch)
        {
            m_str.assign(count, ch);
            return *this;
        }
        gcstring &gcstring::assign(const char *pc)
        {
            m_str.assign(pc ? pc : "");
            return *this;
        }
        // strnlen stops the copy at the first zero byte or at n, whichever comes first, so
        // assign("ab\0cd", 5) keeps "ab". A null pointer clears the string.
        gcstring &gcstring::assign(const char *pc, size_t n)
        {
            if (pc)
                m_str.assign(pc, strnlen(pc, n));
            else
                m_str.clear();
            return *this;
        }
        int gcstring::compare(const gcstring &str) const { return m_str.compare(str.m_str); }
        const char *gcstring::c_str() const { return m_str.c_str(); }
        bool gcstring::empty() const { return m_str.empty(); }
        size_t gcstring::find(char ch, size_t offset) const { return m_str.find(ch, offset); }
        size_t gcstring::find(const gcstring &str, size_t offset) const { return m_str.find(str.m_str, offset); }
        // Clips count to the needle's length, so a count larger than str searches for all of str
        // and never reads past its end.
        size_t gcstring::find(const gcstring &str, size_t offset, size_t count) const
        {
            return m_str.find(str.m_str.c_str(), offset, std::min(count, str.m_str.size()));
        }
        // Reports a null needle as not found (npos) instead of searching for it.
        size_t gcstring::find(const char *pc, size_t offset) const { return pc ? m_str.find(pc, offset) : npos; }
        size_t gcstring::find(const char *pc, size_t offset, size_t count) const
        {
            // Shortens count to the needle's length up to its first zero byte, as the counted
            // constructors do.
            return pc ? m_str.find(pc, offset, strnlen(pc, count)) : npos;
        }
        size_t gcstring::length() const { return m_str.length(); }
        size_t gcstring::size() const { return m_str.size(); }
        void gcstring::resize(size_t n) { m_str.resize(n); }
        size_t gcstring::max_size() const { return m_str.max_size(); }
        // Checks the offset here so that the failure is a CORV_THROW out-of-range error. An offset
        // equal to size() is allowed and gives an empty string, and std::string clips an overlong
        // count.
        gcstring gcstring::substr(size_t offset, size_t count) const
        {
            if (offset > m_str.size())
                CORV_THROW(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, "substr: offset beyond the end of the string");
            return gcstring(m_str.substr(offset, count));
        }
        size_t gcstring::find_first_of(const gcstring &str, size_t offset) const
        {
            return m_str.find_first_of(str.m_str, offset);
        }
        size_t gcstring::find_first_not_of(const gcstring &str, size_t offset) const
        {
            return m_str.find_first_not_of(str.m_str, offset);
        }
        void gcstring::swap(gcstring &Right) { m_str.swap(Right.m_str); }

        gcstring &gcstring::operator+=(const gcstring &str) { return append(str); }
        // Appending a null pointer leaves the string unchanged.
        gcstring &gcstring::operator+=(const char *pc)
        {
            if (pc)
                m_str.append(pc);
            return *this;
        }
        gcstring &gcstring::operator+=(char ch)
        {
            m_str.push_back(ch);
            return *this;
        }
        // Appends to a copy, so *this does not change.
        gcstring gcstring::operator+(const gcstring &str) const
        {
            gcstring r(*this);
            r += str;
            return r;
        }
        gcstring gcstring::operator+(const char *pc) const
        {
            gcstring r(*this);
            r += pc;
            return r;
        }

        bool gcstring::operator==(const gcstring &str) const { return m_str == str.m_str; }
        // No string, not even the empty one, equals a null pointer, so operator!= against null
        // always returns true.
        bool gcstring::operator==(const char *pc) const { return pc ? m_str == pc : false; }
        bool gcstring::operator!=(const gcstring &str) const { return !operator==(str); }
        bool gcstring::operator!=(const char *pc) const { return !operator==(pc); }
        bool gcstring::operator<(const gcstring &str) const { return m_str < str.m_str; }
        bool gcstring::operator>(const gcstring &str) const { return m_str > str.m_str; }
        // Implicit conversion hands out the wrapped buffer. The pointer becomes invalid on any
        // change to this string or when the string is destroyed.
        gcstring::operator const char *() const { return m_str.c_str(); }

        // Writes through c_str(), so the output stops at any zero byte inside the string.
        std::ostream &operator<<(std::ostream &os, const gcstring &str) { return os << str.c_str(); }
    } // namespace GenICam
} // namespace Corvantis
