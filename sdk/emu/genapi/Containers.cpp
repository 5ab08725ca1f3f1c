// The GenICam list classes: gcstring_vector, node_vector, value_vector and the autovectors.

#include <Corvantis/Corvantis.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace Corvantis
{
    namespace
    {
        // Builds and throws the GenICam out-of-range exception used by every checked accessor in
        // this file; marked noreturn so callers can fall through to the element access after the
        // check without a return path. The caller passes its own qualified name as func, because
        // __LINE__ and __FILE__ below always name this helper rather than the call site.
        [[noreturn]] void OutOfRange(const char *func, const char *what, size_t index, size_t size)
        {
            // For what "gcstring_vector", index 5 and size 3, the message reads "gcstring_vector:
            // index 5 is out of range (size 3)"; empty-list calls pass 0 and 0, giving "index 0 is
            // out of range (size 0)".
            std::string msg = std::string(what) + ": index " + std::to_string(index) + " is out of range (size " +
                              std::to_string(size) + ")";
            // msg is a local std::string, so only its c_str() pointer is handed to Exception while
            // msg is still alive during the throw expression.
            throw Exception(__LINE__, __FILE__, func, msg.c_str(), CORVANTIS_ERR_GENICAM_OUT_OF_RANGE);
        }

        // Same bound as the other lists: a huge count is refused before it takes the memory.
        size_t CheckedSize(const char *func, size_t uiSize)
        {
            // The limit is 2^26 = 67,108,864 elements; a count of exactly that is accepted and one
            // more is refused with BAD_ALLOCATION rather than out-of-range.
            if (uiSize > (size_t(1) << 26))
                throw Exception(__LINE__, __FILE__, func, "size too large", CORVANTIS_ERR_GENICAM_BAD_ALLOCATION);
            // Returns the count unchanged so the check can sit inside a member initializer list,
            // as the sized constructors below do, and run before the container allocates.
            return uiSize;
        }
    } // namespace

    namespace GenICam
    {
        // The default, copy and destructor members are defaulted, so copying duplicates every
        // gcstring through m_vec and no extra state needs managing.
        gcstring_vector::gcstring_vector() = default;
        // The count is checked before m_vec is built, so an oversized request throws without
        // allocating; a size of 3 with "x" yields three copies of "x".
        gcstring_vector::gcstring_vector(size_t uiSize, const gcstring &str)
            : m_vec(CheckedSize("gcstring_vector::gcstring_vector", uiSize), str)
        {
        }
        // Copy construction copies each string through m_vec's own copy.
        gcstring_vector::gcstring_vector(const gcstring_vector &obj) = default;
        // Assignment replaces the whole contents with copies of obj's strings.
        gcstring_vector &gcstring_vector::operator=(const gcstring_vector &obj) = default;
        gcstring_vector::~gcstring_vector() = default;

        // size, empty, clear and push_back forward straight to m_vec with no bound check, so
        // push_back alone can grow the list past the limit that resize and reserve enforce.
        size_t gcstring_vector::size() const { return m_vec.size(); }
        bool gcstring_vector::empty() const { return m_vec.empty(); }
        void gcstring_vector::clear() { m_vec.clear(); }
        void gcstring_vector::push_back(const gcstring &str) { m_vec.push_back(str); }
        // Unlike the unchecked forwarding members above, popping an empty list throws rather than
        // touching m_vec.
        void gcstring_vector::pop_back()
        {
            // An empty list reports index 0 against size 0, since there is no real index to name.
            if (m_vec.empty())
                OutOfRange("gcstring_vector::pop_back", "gcstring_vector", 0, 0);
            // Only reached when at least one string exists, so the last one is removed.
            m_vec.pop_back();
        }
        // Growing fills the new slots with copies of str; shrinking drops strings from the end and
        // ignores str.
        void gcstring_vector::resize(size_t uiSize, const gcstring &str)
        {
            // The bound is applied to the target size, so resizing to 2^26 + 1 throws before m_vec
            // changes.
            m_vec.resize(CheckedSize("gcstring_vector::resize", uiSize), str);
        }
        // reserve is bounded as well even though it leaves the size alone, so a huge capacity
        // cannot be requested indirectly.
        void gcstring_vector::reserve(size_t uiSize) { m_vec.reserve(CheckedSize("gcstring_vector::reserve", uiSize)); }
        // Reports whatever m_vec has allocated, which may exceed size after reserve or growth.
        size_t gcstring_vector::capacity() const { return m_vec.capacity(); }
        // Checked element access; every index path in this class goes through an explicit bound
        // test before m_vec is indexed.
        gcstring &gcstring_vector::at(size_t uiIndex)
        {
            // An index equal to the size is rejected: with 3 strings, index 3 throws "index 3 is
            // out of range (size 3)".
            if (uiIndex >= m_vec.size())
                OutOfRange("gcstring_vector::at", "gcstring_vector", uiIndex, m_vec.size());
            // Safe to index m_vec directly here because the test above has already ruled out any
            // index at or past the end.
            return m_vec[uiIndex];
        }
        // Const overload with the same bound test, for read-only lists.
        const gcstring &gcstring_vector::at(size_t uiIndex) const
        {
            // Same rule as the non-const overload: valid indexes run from 0 to size minus one.
            if (uiIndex >= m_vec.size())
                OutOfRange("gcstring_vector::at", "gcstring_vector", uiIndex, m_vec.size());
            // The returned reference stays valid only until the list is changed.
            return m_vec[uiIndex];
        }
        // Removes one string by position; valid positions are 0 to size minus one, so erasing from
        // an empty list always throws.
        void gcstring_vector::erase(size_t uiIndex)
        {
            // With 4 strings, erase(4) throws and erase(3) removes the last one.
            if (uiIndex >= m_vec.size())
                OutOfRange("gcstring_vector::erase", "gcstring_vector", uiIndex, m_vec.size());
            // The index is known to fit, so converting it to a signed offset from begin() cannot
            // overflow; later strings move down one place.
            m_vec.erase(m_vec.begin() + static_cast<std::ptrdiff_t>(uiIndex));
        }
        // Inserts str before position uiIndex; the allowed range includes the size itself, which
        // appends.
        void gcstring_vector::insert(size_t uiIndex, const gcstring &str)
        {
            // Uses > rather than >=, so with 3 strings insert(3, s) appends at the end and
            // insert(4, s) throws.
            if (uiIndex > m_vec.size())
                OutOfRange("gcstring_vector::insert", "gcstring_vector", uiIndex, m_vec.size());
            // Strings from uiIndex onward shift up one place to make room.
            m_vec.insert(m_vec.begin() + static_cast<std::ptrdiff_t>(uiIndex), str);
        }
        // Linear search comparing each element to str with gcstring equality, stopping at the
        // first match; an empty list always returns false.
        bool gcstring_vector::contains(const gcstring &str) const
        {
            // Takes time proportional to the size, so calling it inside a loop over the list costs
            // quadratic time.
            return std::find(m_vec.begin(), m_vec.end(), str) != m_vec.end();
        }
    } // namespace GenICam

    namespace GenApi
    {
        // node_vector and value_vector share one implementation over a malloc'd array of
        // pointers; every position is checked so that no index from a caller reads or writes
        // outside the array.
#define CORV_POINTER_VECTOR_IMPL(V, RESIZE_PARAMS, RESIZE_VALUE)                                               \
    V::V() = default;                                                                                            \
    V::V(size_t uiSize) { resize(uiSize RESIZE_VALUE); }                                                         \
    V::V(const V &obj)                                                                                           \
    {                                                                                                            \
        reserve(obj._size);                                                                                      \
        if (obj._size)                                                                                           \
            std::memcpy(_pv, obj._pv, obj._size * sizeof(value_type));                                           \
        _size = obj._size;                                                                                       \
    }                                                                                                            \
    V &V::operator=(const V &obj)                                                                                \
    {                                                                                                            \
        if (this != &obj)                                                                                        \
        {                                                                                                        \
            _size = 0;                                                                                           \
            reserve(obj._size);                                                                                  \
            if (obj._size)                                                                                       \
                std::memcpy(_pv, obj._pv, obj._size * sizeof(value_type));                                       \
            _size = obj._size;                                                                                   \
        }                                                                                                        \
        return *this;                                                                                            \
    }                                                                                                            \
    V::~V() { std::free(_pv); }                                                                                  \
    void V::assign(size_t n, const value_type &val)                                                              \
    {                                                                                                            \
        value_type copy = val;                                                                                   \
        _size = 0;                                                                                               \
        reserve(n);                                                                                              \
        for (size_t i = 0; i < n; ++i)                                                                           \
            _pv[i] = copy;                                                                                       \
        _size = n;                                                                                               \
    }                                                                                                            \
    void V::clear() { _size = 0; }                                                                               \
    V::iterator V::erase(iterator pos)                                                                           \
    {                                                                                                            \
        value_type *p = pos._Ptr();                                                                              \
        if (!_pv || p < _pv || p >= _pv + _size)                                                                 \
            OutOfRange(#V "::erase", #V, static_cast<size_t>(p - _pv), _size);                                   \
        size_t i = static_cast<size_t>(p - _pv);                                                                 \
        erase(i);                                                                                                \
        return iterator(_pv + i);                                                                                \
    }                                                                                                            \
    V::value_type &V::at(size_t uiIndex)                                                                         \
    {                                                                                                            \
        if (uiIndex >= _size)                                                                                    \
            OutOfRange(#V "::at", #V, uiIndex, _size);                                                           \
        return _pv[uiIndex];                                                                                     \
    }                                                                                                            \
    const V::value_type &V::at(size_t uiIndex) const                                                             \
    {                                                                                                            \
        if (uiIndex >= _size)                                                                                    \
            OutOfRange(#V "::at", #V, uiIndex, _size);                                                           \
        return _pv[uiIndex];                                                                                     \
    }                                                                                                            \
    V::value_type &V::back()                                                                                     \
    {                                                                                                            \
        if (!_size)                                                                                              \
            OutOfRange(#V "::back", #V, 0, 0);                                                                   \
        return _pv[_size - 1];                                                                                   \
    }                                                                                                            \
    const V::value_type &V::back() const                                                                         \
    {                                                                                                            \
        if (!_size)                                                                                              \
            OutOfRange(#V "::back", #V, 0, 0);                                                                   \
        return _pv[_size - 1];                                                                                   \
    }                                                                                                            \
    V::iterator V::begin() { return iterator(_pv); }                                                             \
    V::const_iterator V::begin() const { return const_iterator(_pv); }                                           \
    size_t V::capacity() const { return _capacity; }                                                             \
    V::iterator V::end() { return iterator(_pv + _size); }                                                       \
    V::const_iterator V::end() const { return const_iterator(_pv + _size); }                                     \
    V::value_type &V::front()                                                                                    \
    {                                                                                                            \
        if (!_size)                                                                                              \
            OutOfRange(#V "::front", #V, 0, 0);                                                                  \
        return _pv[0];                                                                                           \
    }                                                                                                            \
    const V::value_type &V::front() const                                                                        \
    {                                                                                                            \
        if (!_size)                                                                                              \
            OutOfRange(#V "::front", #V, 0, 0);                                                                  \
        return _pv[0];                                                                                           \
    }                                                                                                            \
    /* lists of a node's valid values or nodes: a count past 2^26 is a caller's mistake that  */               \
    /* would otherwise take gigabytes of memory before anyone notices                         */               \
    size_t V::max_size() const { return size_t(1) << 26; }                                                       \
    size_t V::size() const { return _size; }                                                                     \
    V::iterator V::insert(iterator pos, const value_type &val)                                                   \
    {                                                                                                            \
        value_type *p = pos._Ptr();                                                                              \
        if (p < _pv || p > _pv + _size || (!_pv && p))                                                           \
            OutOfRange(#V "::insert", #V, static_cast<size_t>(p - _pv), _size);                                  \
        size_t i = static_cast<size_t>(p - _pv);                                                                 \
        insert(i, val);                                                                                          \
        return iterator(_pv + i);                                                                                \
    }                                                                                                            \
    bool V::empty() const { return _size == 0; }                                                                 \
    void V::pop_back()                                                                                           \
    {                                                                                                            \
        if (!_size)                                                                                              \
            OutOfRange(#V "::pop_back", #V, 0, 0);                                                               \
        --_size;                                                                                                 \
    }                                                                                                            \
    void V::push_back(const value_type &val)                                                                     \
    {                                                                                                            \
        value_type copy = val;                                                                                   \
        if (_size == _capacity)                                                                                  \
            reserve(_capacity ? _capacity * 2 : 8);                                                              \
        _pv[_size++] = copy;                                                                                     \
    }                                                                                                            \
    void V::resize RESIZE_PARAMS                                                                                 \
    {                                                                                                            \
        if (uiSize > max_size())                                                                                 \
            throw Exception(__LINE__, __FILE__, #V "::resize", "size too large",                                 \
                            CORVANTIS_ERR_GENICAM_BAD_ALLOCATION);                                               \
        value_type fill = RESIZE_FILL;                                                                           \
        reserve(uiSize);                                                                                         \
        for (size_t i = _size; i < uiSize; ++i)                                                                  \
            _pv[i] = fill;                                                                                       \
        _size = uiSize;                                                                                          \
    }                                                                                                            \
    void V::reserve(size_t uiSize)                                                                               \
    {                                                                                                            \
        if (uiSize <= _capacity)                                                                                 \
            return;                                                                                              \
        if (uiSize > max_size())                                                                                 \
            throw Exception(__LINE__, __FILE__, #V "::reserve", "size too large",                                \
                            CORVANTIS_ERR_GENICAM_BAD_ALLOCATION);                                               \
        void *p = std::realloc(_pv, uiSize * sizeof(value_type));                                                \
        if (!p)                                                                                                  \
            throw Exception(__LINE__, __FILE__, #V "::reserve", "out of memory",                                 \
                            CORVANTIS_ERR_GENICAM_BAD_ALLOCATION);                                               \
        _pv = static_cast<value_type *>(p);                                                                      \
        _capacity = uiSize;                                                                                      \
    }                                                                                                            \
    void V::erase(size_t uiIndex)                                                                                \
    {                                                                                                            \
        if (uiIndex >= _size)                                                                                    \
            OutOfRange(#V "::erase", #V, uiIndex, _size);                                                        \
        std::memmove(_pv + uiIndex, _pv + uiIndex + 1, (_size - uiIndex - 1) * sizeof(value_type));             \
        --_size;                                                                                                 \
    }                                                                                                            \
    void V::insert(size_t uiIndex, const value_type &val)                                                        \
    {                                                                                                            \
        if (uiIndex > _size)                                                                                     \
            OutOfRange(#V "::insert", #V, uiIndex, _size);                                                       \
        value_type copy = val;                                                                                   \
        if (_size == _capacity)                                                                                  \
            reserve(_capacity ? _capacity * 2 : 8);                                                              \
        std::memmove(_pv + uiIndex + 1, _pv + uiIndex, (_size - uiIndex) * sizeof(value_type));                 \
        _pv[uiIndex] = copy;                                                                                     \
        ++_size;                                                                                                 \
    }

// The pointer-list macro reads RESIZE_FILL when it expands, so defining it just before each
// expansion picks the padding value: node_vector pads new slots with nullptr, value_vector with
// the caller's val. In those lists reserve only grows, reallocating to exactly the requested count
// with realloc so existing pointers carry over and a failed realloc leaves the old block in place
// before throwing. clear and shrinking resize only lower _size and keep the memory, which the
// destructor frees. The value_type copy taken before reserve keeps val usable when it refers to an
// element inside the array that realloc moves.
#define RESIZE_FILL nullptr
        // node_vector passes an empty RESIZE_VALUE, so its sized constructor calls resize(n) and
        // gets n null pointers, while value_vector's RESIZE_VALUE adds ", nullptr" to fill with
        // null through its two-argument resize. push_back and insert grow capacity 0 to 8 and then
        // double (8, 16, 32, up to 2^26), so a full list at 2^26 asks for 2^27 and throws
        // BAD_ALLOCATION. erase(i) moves the tail down with memmove: with 5 entries, erasing index
        // 1 moves 3 pointers and leaves 4. insert(i) moves the tail up: with 4 entries, inserting
        // at 1 moves 3 pointers. Copies use memcpy of the pointers themselves, so both lists then
        // refer to the same objects. The iterator forms of erase and insert convert the position
        // to an index, range-check it, and return an iterator at that same index, which after
        // erase addresses the element that followed the removed one.
        CORV_POINTER_VECTOR_IMPL(node_vector, (size_t uiSize), )
#undef RESIZE_FILL
#define RESIZE_FILL val
#define CORV_COMMA_NULL , nullptr
        CORV_POINTER_VECTOR_IMPL(value_vector, (size_t uiSize, const value_type &val), CORV_COMMA_NULL)
#undef RESIZE_FILL
#undef CORV_COMMA_NULL
#undef CORV_POINTER_VECTOR_IMPL

        // Value lists.
#define CORV_AUTOVECTOR_IMPL(V, T)                                                                               \
    V::V() = default;                                                                                            \
    V::V(size_t uiSize) : m_vec(CheckedSize(#V "::" #V, uiSize)) {}                                              \
    V::V(const V &obj) = default;                                                                                \
    V &V::operator=(const V &obj) = default;                                                                     \
    V::~V() = default;                                                                                           \
    T &V::operator[](size_t uiIndex)                                                                             \
    {                                                                                                            \
        if (uiIndex >= m_vec.size())                                                                             \
            OutOfRange(#V "::operator[]", #V, uiIndex, m_vec.size());                                            \
        return m_vec[uiIndex];                                                                                   \
    }                                                                                                            \
    const T &V::operator[](size_t uiIndex) const                                                                 \
    {                                                                                                            \
        if (uiIndex >= m_vec.size())                                                                             \
            OutOfRange(#V "::operator[]", #V, uiIndex, m_vec.size());                                            \
        return m_vec[uiIndex];                                                                                   \
    }                                                                                                            \
    size_t V::size() const { return m_vec.size(); }                                                              \
    void V::push_back(T Value) { m_vec.push_back(Value); }

        CORV_AUTOVECTOR_IMPL(int64_autovector_t, int64_t)
        CORV_AUTOVECTOR_IMPL(double_autovector_t, double)
#undef CORV_AUTOVECTOR_IMPL
    } // namespace GenApi
} // namespace Corvantis
