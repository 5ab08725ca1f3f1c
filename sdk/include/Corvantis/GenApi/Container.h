/*
 * Declares node_vector and value_vector, two hand-built growable arrays of INode and IValue
 * pointers that provide a std::vector-like interface for the exported GenApi classes. Each keeps a
 * raw buffer _pv with _size and _capacity counts, and exposes its API through virtual out-of-line
 * members that a derived class can override. Their iterators are thin wrappers over a raw pointer
 * into _pv that check nothing, so any call that reallocates or frees _pv leaves them dangling. The
 * two classes differ only in element type and in resize, which takes a fill value only in
 * value_vector.
 */
#ifndef CORVANTIS_GENAPI_CONTAINER_H
#define CORVANTIS_GENAPI_CONTAINER_H

#include "../GenICam/GCStringVector.h"
#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A list of borrowed INode pointers; it never owns the nodes. at(), front(), back(),
        // pop_back(), erase() and insert() check their position and throw
        // Corvantis::Exception (CORVANTIS_ERR_GENICAM_OUT_OF_RANGE) instead of misbehaving.
        class CORV_API node_vector
        {
          public:
            typedef INode *value_type;

            // Random-access iterator holding a pointer to one slot of the buffer; a
            // default-constructed one holds nullptr and must not be dereferenced.
            class CORV_API const_iterator
            {
              public:
                const_iterator(value_type *pPtr = nullptr) : _ps(pPtr) {}
                const value_type &operator*() const { return *_ps; }
                // Yields a pointer to the slot, an INode* const*, not to the node, so node members
                // are reached with (*it)->Member rather than it->Member.
                const value_type *operator->() const { return _ps; }
                const_iterator &operator++() { ++_ps; return *this; }
                const_iterator operator++(int) { const_iterator t(*this); ++_ps; return t; }
                const_iterator &operator--() { --_ps; return *this; }
                const_iterator operator--(int) { const_iterator t(*this); --_ps; return t; }
                // n may be negative; steps move by whole slots, so it += 2 from slot 1 lands on
                // slot 3, with no check against the vector's size.
                const_iterator &operator+=(intptr_t n) { _ps += n; return *this; }
                const_iterator &operator-=(intptr_t n) { _ps -= n; return *this; }
                const_iterator operator+(intptr_t n) const { return const_iterator(_ps + n); }
                const_iterator operator-(intptr_t n) const { return const_iterator(_ps - n); }
                // Distance in slots between two iterators into the same vector; for iterators at
                // slots 1 and 4, it4 - it1 is 3.
                intptr_t operator-(const const_iterator &iter) const { return _ps - iter._ps; }
                bool operator==(const const_iterator &iter) const { return _ps == iter._ps; }
                bool operator!=(const const_iterator &iter) const { return _ps != iter._ps; }
                // Only < is provided, with no >, <= or >=, so loops must compare with != or <.
                bool operator<(const const_iterator &iter) const { return _ps < iter._ps; }
                const value_type &operator[](intptr_t n) const { return _ps[n]; }

              protected:
                value_type *_ps;
            };

            // Derives from const_iterator, so a mutable iterator converts to a const one wherever
            // one is expected; the redeclared operators hide the base ones so arithmetic keeps
            // returning iterator rather than const_iterator.
            class CORV_API iterator : public const_iterator
            {
              public:
                iterator(value_type *pPtr = nullptr) : const_iterator(pPtr) {}
                value_type &operator*() const { return *_ps; }
                value_type *operator->() const { return _ps; }
                iterator &operator++() { ++_ps; return *this; }
                iterator operator++(int) { iterator t(*this); ++_ps; return t; }
                iterator &operator--() { --_ps; return *this; }
                iterator operator--(int) { iterator t(*this); --_ps; return t; }
                iterator &operator+=(intptr_t n) { _ps += n; return *this; }
                iterator &operator-=(intptr_t n) { _ps -= n; return *this; }
                iterator operator+(intptr_t n) const { return iterator(_ps + n); }
                iterator operator-(intptr_t n) const { return iterator(_ps - n); }
                // Returns the slot count between the two; == and != are inherited from
                // const_iterator and take their operands as const_iterator.
                intptr_t operator-(const iterator &iter) const { return _ps - iter._ps; }
                value_type &operator[](intptr_t n) const { return _ps[n]; }
                // Hands out the raw slot pointer the iterator wraps, for code that needs the
                // address itself.
                value_type *_Ptr() const { return _ps; }
            };

            // Every member from here on is virtual and defined in the library, so checked
            // operations such as at() run there, while the iterators and operator[] stay inline
            // and unchecked.
            node_vector();
            explicit node_vector(size_t uiSize);
            node_vector(const node_vector &obj);
            node_vector &operator=(const node_vector &obj);
            virtual ~node_vector();

            virtual void assign(size_t n, const value_type &val);
            virtual void clear();
            // There are two erase forms: this one takes an iterator and returns one, and the
            // overload below takes an index and returns nothing; insert is split the same way.
            virtual iterator erase(iterator pos);
            virtual value_type &at(size_t uiIndex);
            virtual const value_type &at(size_t uiIndex) const;
            virtual value_type &back();
            virtual const value_type &back() const;
            virtual iterator begin();
            virtual const_iterator begin() const;
            virtual size_t capacity() const;
            virtual iterator end();
            virtual const_iterator end() const;
            virtual value_type &front();
            virtual const value_type &front() const;
            virtual size_t max_size() const;
            virtual size_t size() const;
            virtual iterator insert(iterator pos, const value_type &val);
            virtual bool empty() const;
            virtual void pop_back();
            virtual void push_back(const value_type &val);
            // Unlike value_vector::resize, this one takes no fill value, so code moved between the
            // two classes must not pass one.
            virtual void resize(size_t uiSize);
            virtual void reserve(size_t uiSize);
            virtual void erase(size_t uiIndex);
            virtual void insert(size_t uiIndex, const value_type &val);

            // Unchecked element access.
            value_type &operator[](size_t uiIndex) { return _pv[uiIndex]; }
            // The index must be below size(); with size() 3, index 3 reads past the elements in
            // use.
            const value_type &operator[](size_t uiIndex) const { return _pv[uiIndex]; }

          private:
            // Buffer of _capacity slots, the first _size of which hold elements; it holds pointers
            // to nodes, never the nodes themselves.
            value_type *_pv = nullptr;
            size_t _size = 0;
            size_t _capacity = 0;
        };

        // A list of borrowed IValue pointers; it never owns the nodes. at(), front(), back(),
        // pop_back(), erase() and insert() check their position and throw
        // Corvantis::Exception (CORVANTIS_ERR_GENICAM_OUT_OF_RANGE) instead of misbehaving.
        class CORV_API value_vector
        {
          public:
            typedef IValue *value_type;

            class CORV_API const_iterator
            {
              public:
                const_iterator(value_type *pPtr = nullptr) : _ps(pPtr) {}
                const value_type &operator*() const { return *_ps; }
                // As in node_vector, this yields IValue* const*, so members are reached with
                // (*it)->Member.
                const value_type *operator->() const { return _ps; }
                const_iterator &operator++() { ++_ps; return *this; }
                const_iterator operator++(int) { const_iterator t(*this); ++_ps; return t; }
                const_iterator &operator--() { --_ps; return *this; }
                const_iterator operator--(int) { const_iterator t(*this); --_ps; return t; }
                const_iterator &operator+=(intptr_t n) { _ps += n; return *this; }
                const_iterator &operator-=(intptr_t n) { _ps -= n; return *this; }
                const_iterator operator+(intptr_t n) const { return const_iterator(_ps + n); }
                const_iterator operator-(intptr_t n) const { return const_iterator(_ps - n); }
                intptr_t operator-(const const_iterator &iter) const { return _ps - iter._ps; }
                bool operator==(const const_iterator &iter) const { return _ps == iter._ps; }
                bool operator!=(const const_iterator &iter) const { return _ps != iter._ps; }
                bool operator<(const const_iterator &iter) const { return _ps < iter._ps; }
                const value_type &operator[](intptr_t n) const { return _ps[n]; }

              protected:
                value_type *_ps;
            };

            // Same design as node_vector::iterator: the redeclared operators keep arithmetic
            // returning iterator.
            class CORV_API iterator : public const_iterator
            {
              public:
                iterator(value_type *pPtr = nullptr) : const_iterator(pPtr) {}
                value_type &operator*() const { return *_ps; }
                value_type *operator->() const { return _ps; }
                iterator &operator++() { ++_ps; return *this; }
                iterator operator++(int) { iterator t(*this); ++_ps; return t; }
                iterator &operator--() { --_ps; return *this; }
                iterator operator--(int) { iterator t(*this); --_ps; return t; }
                iterator &operator+=(intptr_t n) { _ps += n; return *this; }
                iterator &operator-=(intptr_t n) { _ps -= n; return *this; }
                iterator operator+(intptr_t n) const { return iterator(_ps + n); }
                iterator operator-(intptr_t n) const { return iterator(_ps - n); }
                intptr_t operator-(const iterator &iter) const { return _ps - iter._ps; }
                value_type &operator[](intptr_t n) const { return _ps[n]; }
                value_type *_Ptr() const { return _ps; }
            };

            value_vector();
            explicit value_vector(size_t uiSize);
            value_vector(const value_vector &obj);
            value_vector &operator=(const value_vector &obj);
            virtual ~value_vector();

            virtual void assign(size_t n, const value_type &val);
            virtual void clear();
            virtual iterator erase(iterator pos);
            virtual value_type &at(size_t uiIndex);
            virtual const value_type &at(size_t uiIndex) const;
            virtual value_type &back();
            virtual const value_type &back() const;
            virtual iterator begin();
            virtual const_iterator begin() const;
            virtual size_t capacity() const;
            virtual iterator end();
            virtual const_iterator end() const;
            virtual value_type &front();
            virtual const value_type &front() const;
            virtual size_t max_size() const;
            virtual size_t size() const;
            virtual iterator insert(iterator pos, const value_type &val);
            virtual bool empty() const;
            virtual void pop_back();
            virtual void push_back(const value_type &val);
            // val defaults to nullptr; node_vector::resize has no such parameter.
            virtual void resize(size_t uiSize, const value_type &val = nullptr);
            virtual void reserve(size_t uiSize);
            virtual void erase(size_t uiIndex);
            virtual void insert(size_t uiIndex, const value_type &val);

            // Unchecked element access.
            value_type &operator[](size_t uiIndex) { return _pv[uiIndex]; }
            // With size() 0, no index is valid here.
            const value_type &operator[](size_t uiIndex) const { return _pv[uiIndex]; }

          private:
            // Same layout as node_vector: _capacity slots, of which the first _size are in use.
            value_type *_pv = nullptr;
            size_t _size = 0;
            size_t _capacity = 0;
        };

        // Aliases only: NodeList_t is node_vector and FeatureList_t is value_vector, so the names
        // can be mixed freely.
        typedef node_vector NodeList_t;
        typedef value_vector FeatureList_t;
    } // namespace GenApi
} // namespace Corvantis

#endif
