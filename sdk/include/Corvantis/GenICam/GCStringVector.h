/*
 * Declares a list of gcstring kept in one std::vector and names it StringList_t for GenApi. Its
 * virtual members handle size, editing and checked access, while the inline members give unchecked
 * indexing and pointer iteration over the same storage.
 */
#ifndef CORVANTIS_GENICAM_GCSTRINGVECTOR_H
#define CORVANTIS_GENICAM_GCSTRINGVECTOR_H

#include <vector>

#include "GCString.h"

namespace Corvantis
{
    namespace GenICam
    {
        // A list of gcstring. at() checks its index and throws Corvantis::Exception
        // (CORVANTIS_ERR_GENICAM_OUT_OF_RANGE); operator[] does not.
        class CORV_API gcstring_vector
        {
          public:
            // Iterators are raw pointers into the vector's storage, so a push_back, insert, or a
            // resize or reserve past the capacity can reallocate and leave them dangling.
            typedef gcstring *iterator;
            typedef const gcstring *const_iterator;

            gcstring_vector();
            explicit gcstring_vector(size_t uiSize, const gcstring &str = gcstring());
            gcstring_vector(const gcstring_vector &obj);
            gcstring_vector &operator=(const gcstring_vector &obj);
            virtual ~gcstring_vector();

            virtual size_t size() const;
            virtual bool empty() const;
            virtual void clear();
            virtual void push_back(const gcstring &str);
            virtual void pop_back();
            virtual void resize(size_t uiSize, const gcstring &str = gcstring());
            virtual void reserve(size_t uiSize);
            virtual size_t capacity() const;
            virtual gcstring &at(size_t uiIndex);
            virtual const gcstring &at(size_t uiIndex) const;
            virtual void erase(size_t uiIndex);
            virtual void insert(size_t uiIndex, const gcstring &str);
            // Whether the list holds a string equal to str.
            virtual bool contains(const gcstring &str) const;

            gcstring &operator[](size_t uiIndex) { return m_vec[uiIndex]; }
            const gcstring &operator[](size_t uiIndex) const { return m_vec[uiIndex]; }
            // begin and end come from data() and size(); on an empty list they are equal, so a
            // loop over them runs zero times.
            iterator begin() { return m_vec.data(); }
            iterator end() { return m_vec.data() + m_vec.size(); }
            const_iterator begin() const { return m_vec.data(); }
            const_iterator end() const { return m_vec.data() + m_vec.size(); }
            // front goes through the checked at(0), so on an empty list it throws instead of
            // reading past the end.
            gcstring &front() { return at(0); }
            // For size 3 this asks at(2); on an empty list it asks at(0), which throws, instead of
            // letting size() - 1 wrap to the largest size_t.
            gcstring &back() { return at(size() ? size() - 1 : 0); }

          private:
            std::vector<gcstring> m_vec;
        };
    } // namespace GenICam

    namespace GenApi
    {
        using GenICam::gcstring_vector;
        // The name GenApi code uses for a list of strings.
        typedef GenICam::gcstring_vector StringList_t;
    } // namespace GenApi
} // namespace Corvantis

#endif
