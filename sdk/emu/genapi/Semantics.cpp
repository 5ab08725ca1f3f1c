// Node semantics: access modes, values through Value / pValue / registers / formulas,
// ranges, caching, invalidation and the callback queue.

#include "NodeImpl.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            namespace
            {
                // Limit on nested evaluations per thread; both the Evaluating guard and AccessMode
                // count against t_depth.
                const int kMaxDepth = 256;
                // Thread-local so that evaluations on different threads do not add to each other's
                // depth.
                thread_local int t_depth = 0;

                // Guards against reference cycles and runaway chains while a node is evaluated.
                class Evaluating
                {
                  public:
                    // Throws before touching any state when n is already being evaluated, so a
                    // node that reaches itself through references fails instead of recursing
                    // forever.
                    explicit Evaluating(Impl &n) : m_node(n)
                    {
                        if (n.evaluating)
                            Fail(n, CORVANTIS_ERR_GENICAM_RUN_TIME, "is part of a reference cycle", "Evaluate");
                        if (++t_depth > kMaxDepth)
                        {
                            // The destructor does not run when the constructor throws, so the
                            // count taken by the increment is given back here by hand.
                            --t_depth;
                            Fail(n, CORVANTIS_ERR_GENICAM_RUN_TIME, "reference chain is too deep", "Evaluate");
                        }
                        n.evaluating = true;
                    }
                    // Clears the flag and returns the depth on every exit from the guarded scope,
                    // including exceptions.
                    ~Evaluating()
                    {
                        m_node.evaluating = false;
                        --t_depth;
                    }

                  private:
                    Impl &m_node;
                };

                // Text for access modes in error messages; any value other than the five listed
                // reads "undefined".
                const char *AccessText(EAccessMode m)
                {
                    switch (m)
                    {
                    case NI:
                        return "NI";
                    case NA:
                        return "NA";
                    case WO:
                        return "WO";
                    case RO:
                        return "RO";
                    case RW:
                        return "RW";
                    default:
                        return "undefined";
                    }
                }

                // Value and byte caches are filled only when this holds; caching of access modes
                // is decided separately by accessCacheable.
                bool CacheAllowed(const Impl &n) { return n.effectiveCaching != NoCache; }

                // Reads a node that decides an access mode (pIsImplemented, ...): unreadable or
                // failing nodes count as false.
                bool Condition(const Ref &r)
                {
                    // An absent condition never restricts the node.
                    if (!r.p)
                        return true;
                    try
                    {
                        if (!IsReadable(AccessMode(*r.p)))
                            return false;
                        // Any nonzero value counts as true; the condition is read internally, so
                        // it is not checked against its own range.
                        return GetNum(*r.p, false, true).AsDouble() != 0.0;
                    }
                    catch (const Exception &)
                    {
                        // Errors while reading the condition count as false instead of reaching
                        // the caller.
                        return false;
                    }
                }

                // Rounds a double to the nearest int64, halves away from zero: 2.5 gives 3 and
                // -2.5 gives -3. NaN and values at or beyond 2^63 in magnitude fail with an
                // out-of-range error that names the value.
                int64_t RoundToInt(const Impl &n, double v)
                {
                    // -2^63 itself passes because it is exactly INT64_MIN; +2^63 does not.
                    if (std::isnan(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
                        Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                             "value " + FormatNumber(v) + " does not fit a 64-bit integer", "GetValue");
                    return static_cast<int64_t>(std::llround(v));
                }

                // Integer Nums pass through unchanged; float Nums go through RoundToInt and its
                // range check.
                int64_t NumToInt(const Impl &n, const Num &v) { return v.isInt ? v.i : RoundToInt(n, v.d); }

                // Evaluates a formula of n by resolving each variable slot on demand. The special
                // value, when given, stands for slot specialSlot (the TO or FROM variable of a
                // converter). Otherwise a slot resolves to a constant, a nested expression
                // evaluated with the same special binding, or the referenced node's number.
                // Formula errors become a runtime error of n.
                Num EvalFormula(Impl &n, const Formula &f, bool ignoreCache, const Num *special, int specialSlot)
                {
                    try
                    {
                        return f.Evaluate([&](int slot) -> Num {
                            // A specialSlot of -1 never matches a real slot, which is how callers
                            // without a special value turn it off.
                            if (slot == specialSlot && special)
                                return *special;
                            const Impl::Variable &v = n.variables[static_cast<size_t>(slot)];
                            if (v.isConstant)
                                return v.constant;
                            if (v.isExpression)
                                return EvalFormula(n, v.expression, ignoreCache, special, specialSlot);
                            if (!v.ref.p)
                                throw FormulaError("variable '" + v.name + "' has no node");
                            // Referenced nodes are read internally, without access or range
                            // checks, and ignoreCache is passed on.
                            return GetNum(*v.ref.p, ignoreCache, true);
                        });
                    }
                    catch (const FormulaError &e)
                    {
                        Fail(n, CORVANTIS_ERR_GENICAM_RUN_TIME, std::string("formula failed: ") + e.what(), "Evaluate");
                    }
                }

                // The slot of the FROM / TO variable of a converter (its own variable list ends
                // with them; see the loader).
                int SlotOf(const Impl &n, const char *name)
                {
                    // Only a variable with no node, constant or expression qualifies; this tells
                    // the converter's own FROM/TO placeholder apart from a named variable that
                    // refers to a node. Returns -1 when there is none.
                    for (size_t i = 0; i < n.variables.size(); ++i)
                        if (n.variables[i].name == name && !n.variables[i].ref && !n.variables[i].isConstant &&
                            !n.variables[i].isExpression)
                            return static_cast<int>(i);
                    return -1;
                }

                // Picks the IPort a register node reads and writes: its own pPort, else the map's
                // first port, else a map-wide MemoryPort created on first use. A port node
                // connected to a device port forwards to it. An unconnected port gets its own
                // MemoryPort, also created on first use, so registers still work without a device.
                IPort &PortOf(Impl &n)
                {
                    MapCore &core = *n.core;
                    Impl *port = n.pPort.p;
                    if (!port && !core.ports.empty())
                        port = core.ports.front();
                    if (!port)
                    {
                        if (!core.defaultMemory)
                            core.defaultMemory.reset(new MemoryPort);
                        return *core.defaultMemory;
                    }
                    if (port->connected)
                        return *port->connected;
                    if (!port->memory)
                        port->memory.reset(new MemoryPort);
                    return *port->memory;
                }

                // Returns the register's bytes, reading them through PortOf unless the cache may
                // be used. The cache counts only when it was filled for the same address and
                // length, because pAddress, pIndex and pLength can move or resize the register
                // between calls. The returned reference points into n.cacheBytes and stays valid
                // only until the next read or write of this node.
                const std::vector<uint8_t> &ReadBytes(Impl &n, bool ignoreCache)
                {
                    const int64_t len = RegisterLength(n);
                    const int64_t addr = RegisterAddress(n);
                    if (!ignoreCache && n.bytesValid && n.cachedAddress == addr &&
                        static_cast<int64_t>(n.cacheBytes.size()) == len)
                        return n.cacheBytes;
                    std::vector<uint8_t> buf(static_cast<size_t>(len));
                    try
                    {
                        // A zero-length register never touches the port and yields an empty
                        // buffer.
                        if (len)
                            PortOf(n).Read(buf.data(), addr, len);
                    }
                    catch (const Exception &)
                    {
                        // GenApi exceptions pass through unchanged; any other standard exception
                        // from the port becomes an access error of this node.
                        throw;
                    }
                    catch (const std::exception &e)
                    {
                        Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, std::string("port read failed: ") + e.what(), "Read");
                    }
                    // The node's buffer is replaced only after a successful read, so a failing
                    // read leaves the old bytes in place.
                    n.cacheBytes.swap(buf);
                    n.cachedAddress = addr;
                    // With NoCache, the bytes are still kept in cacheBytes so a reference can be
                    // returned, but they are marked invalid so the next read goes to the port.
                    n.bytesValid = CacheAllowed(n);
                    return n.cacheBytes;
                }

                // Writes the whole buffer at the register's current address, then invalidates the
                // node and its dependents.
                void WriteBytes(Impl &n, const std::vector<uint8_t> &bytes)
                {
                    const int64_t addr = RegisterAddress(n);
                    try
                    {
                        if (!bytes.empty())
                            PortOf(n).Write(bytes.data(), addr, static_cast<int64_t>(bytes.size()));
                    }
                    catch (const Exception &)
                    {
                        throw;
                    }
                    catch (const std::exception &e)
                    {
                        Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, std::string("port write failed: ") + e.what(), "Write");
                    }
                    // Changed runs before the write-through fill because it clears bytesValid; in
                    // the other order, the cache just filled would be discarded again.
                    Changed(n);
                    if (n.effectiveCaching == WriteThrough)
                    {
                        n.cacheBytes = bytes;
                        n.cachedAddress = addr;
                        n.bytesValid = true;
                    }
                }

                // Combines up to the first 8 bytes into an integer. Big-endian takes the first
                // byte as most significant, little-endian the last: bytes {0x12, 0x34} give 0x1234
                // or 0x3412.
                uint64_t Assemble(const std::vector<uint8_t> &b, EEndianess e)
                {
                    uint64_t v = 0;
                    const size_t len = std::min<size_t>(b.size(), 8);
                    for (size_t i = 0; i < len; ++i)
                    {
                        const size_t idx = e == BigEndian ? i : len - 1 - i;
                        v = (v << 8) | b[idx];
                    }
                    return v;
                }

                // Inverse of Assemble over the whole buffer. It spreads v into b.size() bytes,
                // least significant byte last for big-endian and first for little-endian. Bytes
                // beyond the eighth receive zero.
                void Disassemble(uint64_t v, std::vector<uint8_t> &b, EEndianess e)
                {
                    const size_t len = b.size();
                    for (size_t i = 0; i < len; ++i)
                    {
                        const size_t idx = e == BigEndian ? len - 1 - i : i;
                        b[idx] = static_cast<uint8_t>(v & 0xff);
                        v >>= 8;
                    }
                }

                // Bit field of a register node: shift from the least significant bit and width.
                void Field(Impl &n, int64_t len, int &shift, int &width)
                {
                    // Register length in bits; every field must fit inside it.
                    const int bits = static_cast<int>(len * 8);
                    if (!n.masked)
                    {
                        shift = 0;
                        width = bits;
                        return;
                    }
                    // LSB and MSB may come in either order; the lower and higher bit numbers are
                    // used.
                    const int lo = std::min(n.lsb, n.msb), hi = std::max(n.lsb, n.msb);
                    width = hi - lo + 1;
                    // Big-endian registers number bits from the most significant end,
                    // little-endian ones from the least. Example: a 4-byte big-endian field on
                    // bits 24..31 has bits 32, hi 31, so shift = 32 - 1 - 31 = 0 and width 8,
                    // which is the lowest byte. A little-endian field with LSB 8 and MSB 15 gets
                    // shift 8 and width 8.
                    shift = n.endianess == BigEndian ? bits - 1 - hi : lo;
                    if (shift < 0 || shift + width > bits || width > 64)
                        Fail(n, CORVANTIS_ERR_GENICAM_PROPERTY, "bit field lies outside the register", "Field");
                }

                // Range of values the register's field can hold. A signed field of width w gives
                // [-2^(w-1), 2^(w-1) - 1], for example [-128, 127] for 8 bits. An unsigned field
                // gives [0, 2^w - 1], for example [0, 4095] for 12 bits.
                void FieldLimits(Impl &n, int64_t &min, int64_t &max)
                {
                    int shift, width;
                    Field(n, RegisterLength(n), shift, width);
                    if (n.sign == Signed)
                    {
                        min = width >= 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (width - 1));
                        max = width >= 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (width - 1)) - 1;
                    }
                    else
                    {
                        min = 0;
                        // Unsigned fields of 63 and 64 bits are capped at INT64_MAX because the
                        // result is an int64; for 63 bits that is exactly 2^63 - 1.
                        max = width >= 63 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << width) - 1;
                    }
                }

                // Extracts the field and sign-extends it when signed. Example: a signed 4-bit
                // field holding 0xE has its top bit set, so all bits above bit 3 are filled with
                // ones and the result is -2.
                int64_t DecodeInt(Impl &n, const std::vector<uint8_t> &b)
                {
                    int shift, width;
                    Field(n, static_cast<int64_t>(b.size()), shift, width);
                    uint64_t raw = Assemble(b, n.endianess) >> shift;
                    if (width < 64)
                        raw &= (uint64_t(1) << width) - 1;
                    if (n.sign == Signed && width < 64 && (raw >> (width - 1)) & 1)
                        raw |= ~((uint64_t(1) << width) - 1);
                    return static_cast<int64_t>(raw);
                }

                // Writes an integer into the register's field after checking the register length
                // and the field's range.
                void WriteRegInt(Impl &n, int64_t value)
                {
                    const int64_t len = RegisterLength(n);
                    if (len < 1 || len > 8)
                        Fail(n, CORVANTIS_ERR_GENICAM_PROPERTY, "an integer register must be 1 to 8 bytes long",
                             "SetValue");
                    int64_t min, max;
                    FieldLimits(n, min, max);
                    if (value < min || value > max)
                        Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                             "value " + std::to_string(value) + " does not fit the register (range [" +
                                 std::to_string(min) + ", " + std::to_string(max) + "])",
                             "SetValue");
                    int shift, width;
                    Field(n, len, shift, width);
                    std::vector<uint8_t> bytes(static_cast<size_t>(len), 0);
                    uint64_t raw = 0;
                    // A masked field needs the bits outside it, so the current bytes are read
                    // first, straight from the port when caching is off. An unmasked write starts
                    // from zeros because the field covers everything.
                    if (n.masked)
                    {
                        bytes = ReadBytes(n, n.effectiveCaching == NoCache);
                        raw = Assemble(bytes, n.endianess);
                    }
                    const uint64_t mask = (width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1) << shift;
                    // Only bits under the mask change. Example: shift 8, width 8, current
                    // 0x11223344 and value 0x5A give 0x11225A44. A negative value in a signed
                    // field is cut to its low width bits by the mask.
                    raw = (raw & ~mask) | ((static_cast<uint64_t>(value) << shift) & mask);
                    Disassemble(raw, bytes, n.endianess);
                    WriteBytes(n, bytes);
                }

                // Reads a 4- or 8-byte float: the bytes are first put in least-significant-first
                // order, then copied into a float or a double.
                double DecodeFloat(Impl &n, const std::vector<uint8_t> &b)
                {
                    uint8_t tmp[8];
                    const size_t len = b.size();
                    for (size_t i = 0; i < len; ++i)
                        tmp[i] = n.endianess == LittleEndian ? b[i] : b[len - 1 - i];
                    if (len == 4)
                    {
                        float f;
                        std::memcpy(&f, tmp, 4);
                        return f;
                    }
                    if (len == 8)
                    {
                        double d;
                        std::memcpy(&d, tmp, 8);
                        return d;
                    }
                    Fail(n, CORVANTIS_ERR_GENICAM_PROPERTY, "a float register must be 4 or 8 bytes long", "GetValue");
                }

                void WriteRegFloat(Impl &n, double v)
                {
                    const int64_t len = RegisterLength(n);
                    uint8_t tmp[8];
                    if (len == 4)
                    {
                        // Only finite magnitudes above FLT_MAX are refused; infinities and NaN
                        // pass through the conversion to float.
                        if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
                            Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                                 "value " + FormatNumber(v) + " does not fit a 4-byte float register", "SetValue");
                        float f = static_cast<float>(v);
                        std::memcpy(tmp, &f, 4);
                    }
                    else if (len == 8)
                        std::memcpy(tmp, &v, 8);
                    else
                        Fail(n, CORVANTIS_ERR_GENICAM_PROPERTY, "a float register must be 4 or 8 bytes long",
                             "SetValue");
                    std::vector<uint8_t> bytes(static_cast<size_t>(len));
                    for (size_t i = 0; i < bytes.size(); ++i)
                        bytes[i] = n.endianess == LittleEndian ? tmp[i] : tmp[bytes.size() - 1 - i];
                    WriteBytes(n, bytes);
                }

                // The value slot of a node with pIndex: the entry of the current index, else the
                // default.
                IndexedValue &IndexedSlot(Impl &n)
                {
                    // The index is read internally and rounded if the index node is a float. The
                    // entries are searched in order and the first with that index wins.
                    const int64_t idx = NumToInt(n, GetNum(*n.pIndex.p, false, true));
                    for (IndexedValue &v : n.indexed)
                        if (v.index == idx)
                            return v;
                    if (n.hasIndexDefault)
                        return n.indexDefault;
                    // Fails with an access error when the index has neither an entry nor a
                    // default.
                    Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, "has no value for index " + std::to_string(idx), "GetValue");
                }

                // The raw integer of a node stored in Value / pValue / pIndex form.
                int64_t StoredInt(Impl &n, bool ignoreCache)
                {
                    // pIndex takes precedence over pValue, which takes precedence over the node's
                    // own value; StoreInt, StoredFloat and StoreFloat keep the same order.
                    if (n.pIndex.p)
                    {
                        IndexedValue &slot = IndexedSlot(n);
                        if (slot.ref.p)
                            return NumToInt(n, GetNum(*slot.ref.p, ignoreCache, true));
                        return slot.i;
                    }
                    if (n.pValue.p)
                        return NumToInt(n, GetNum(*n.pValue.p, ignoreCache, true));
                    return n.iValue;
                }

                // Stores v where StoredInt would read it. Writes into other nodes go through
                // SetInt or SetFloat internally, so those nodes apply no access or range check.
                void StoreInt(Impl &n, int64_t v)
                {
                    if (n.pIndex.p)
                    {
                        IndexedValue &slot = IndexedSlot(n);
                        if (slot.ref.p)
                            SetInt(*slot.ref.p, v, false, true);
                        else
                        {
                            slot.i = v;
                            // The float copy is kept in step so that StoredFloat reads the same
                            // value.
                            slot.d = static_cast<double>(v);
                            Changed(n);
                        }
                    }
                    else if (n.pValue.p)
                    {
                        // A float pValue node receives the integer as a double; an integer one
                        // receives it unchanged.
                        if (n.pValue.p->IsNumericFloat())
                            SetFloat(*n.pValue.p, static_cast<double>(v), false, true);
                        else
                            SetInt(*n.pValue.p, v, false, true);
                    }
                    else
                    {
                        n.iValue = v;
                        n.fValue = static_cast<double>(v);
                        Changed(n);
                    }
                    // Every pValueCopies node receives the same value after the main store, each
                    // written internally through SetInt.
                    for (Ref &copy : n.pValueCopies)
                        if (copy.p)
                            SetInt(*copy.p, v, false, true);
                }

                // Same order as StoredInt; values from referenced nodes are converted with
                // AsDouble.
                double StoredFloat(Impl &n, bool ignoreCache)
                {
                    if (n.pIndex.p)
                    {
                        IndexedValue &slot = IndexedSlot(n);
                        if (slot.ref.p)
                            return GetNum(*slot.ref.p, ignoreCache, true).AsDouble();
                        return slot.d;
                    }
                    if (n.pValue.p)
                        return GetNum(*n.pValue.p, ignoreCache, true).AsDouble();
                    return n.fValue;
                }

                void StoreFloat(Impl &n, double v)
                {
                    if (n.pIndex.p)
                    {
                        IndexedValue &slot = IndexedSlot(n);
                        if (slot.ref.p)
                            SetFloat(*slot.ref.p, v, false, true);
                        else
                        {
                            slot.d = v;
                            Changed(n);
                        }
                    }
                    else if (n.pValue.p)
                    {
                        // An integer pValue node receives the value rounded by RoundToInt, which
                        // fails when the value does not fit an int64.
                        if (n.pValue.p->IsNumericFloat())
                            SetFloat(*n.pValue.p, v, false, true);
                        else
                            SetInt(*n.pValue.p, RoundToInt(n, v), false, true);
                    }
                    else
                    {
                        n.fValue = v;
                        Changed(n);
                    }
                    for (Ref &copy : n.pValueCopies)
                        if (copy.p)
                            SetFloat(*copy.p, v, false, true);
                }

                // Runs the node's hooks after a write, passing each hook the public node.
                void RunHooks(Impl &n)
                {
                    if (n.hooks.empty())
                        return;
                    // Copy: a hook may add or remove hooks.
                    auto hooks = n.hooks;
                    for (auto &h : hooks)
                        h.second(Public(&n));
                }

                std::string ValueText(int64_t v) { return std::to_string(v); }

                // Shared message for values outside [min, max]; never returns.
                [[noreturn]] void RangeError(Impl &n, const std::string &value, const std::string &min,
                                             const std::string &max, const char *func)
                {
                    Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                         "value " + value + " is out of range [" + min + ", " + max + "]", func);
                }

                // Checks v in this order: the range first, then the list of valid values, and then
                // the increment counted from the minimum. When a list of valid values exists, it
                // replaces the increment check.
                void CheckInt(Impl &n, int64_t v, const char *func)
                {
                    const int64_t min = IntMin(n), max = IntMax(n);
                    if (v < min || v > max)
                        RangeError(n, ValueText(v), ValueText(min), ValueText(max), func);
                    if (!n.iValidSet.empty())
                    {
                        if (std::find(n.iValidSet.begin(), n.iValidSet.end(), v) == n.iValidSet.end())
                            Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                                 "value " + ValueText(v) + " is not in the list of valid values", func);
                        return;
                    }
                    const int64_t inc = IntInc(n);
                    if (inc > 1)
                    {
                        // The unsigned difference avoids signed overflow when min is INT64_MIN.
                        // Example: min 2 and inc 4 accept 10 (difference 8) and reject 12
                        // (difference 10, remainder 2).
                        const uint64_t diff = static_cast<uint64_t>(v) - static_cast<uint64_t>(min);
                        if (diff % static_cast<uint64_t>(inc) != 0)
                            Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                                 "value " + ValueText(v) + " is not a multiple of the increment " + ValueText(inc) +
                                     " above the minimum " + ValueText(min) + " (range [" + ValueText(min) + ", " +
                                     ValueText(max) + "])",
                                 func);
                    }
                }

                void CheckFloat(Impl &n, double v, const char *func)
                {
                    const double min = FloatMin(n), max = FloatMax(n);
                    // NaN is tested explicitly because every comparison with it is false, so the
                    // range check alone would let it through.
                    if (std::isnan(v) || v < min || v > max)
                        RangeError(n, FormatNumber(v), FormatNumber(min), FormatNumber(max), func);
                    if (!n.fValidSet.empty())
                    {
                        for (double x : n.fValidSet)
                            if (std::fabs(x - v) <= 1e-9 * std::max(1.0, std::fabs(x)))
                                return;
                        Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                             "value " + FormatNumber(v) + " is not in the list of valid values", func);
                    }
                    if (FloatHasInc(n))
                    {
                        const double inc = FloatInc(n);
                        if (inc > 0)
                        {
                            const double steps = (v - min) / inc;
                            // Allows an error of 1e-6 of a step. Example: min 0, inc 0.1 and v 0.3
                            // give steps 2.9999999999999996, close enough to 3 to pass; v 0.35
                            // gives 3.5 and fails.
                            if (std::fabs(steps - std::round(steps)) > 1e-6)
                                Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                                     "value " + FormatNumber(v) + " is not a multiple of the increment " +
                                         FormatNumber(inc) + " above the minimum " + FormatNumber(min) + " (range [" +
                                         FormatNumber(min) + ", " + FormatNumber(max) + "])",
                                     func);
                        }
                    }
                }

                // Converter limits: the converted ends of the underlying node's range.
                void ConvertedRange(Impl &n, double &lo, double &hi)
                {
                    Impl &t = *n.pValue.p;
                    const int to = SlotOf(n, "TO");
                    const Num tmin = t.IsNumericFloat() ? Num::Float(FloatMin(t)) : Num::Int(IntMin(t));
                    const Num tmax = t.IsNumericFloat() ? Num::Float(FloatMax(t)) : Num::Int(IntMax(t));
                    // Both ends go through the FROM formula, the one that reads TO: once with the
                    // target's minimum bound to TO and once with its maximum. Only the two ends
                    // are evaluated, so interior extremes of a non-monotonic formula are not
                    // considered.
                    const double a = EvalFormula(n, n.formulaFrom, false, &tmin, to).AsDouble();
                    const double b = EvalFormula(n, n.formulaFrom, false, &tmax, to).AsDouble();
                    // Sorted because a decreasing formula swaps the ends. With FROM = TO * -2 and
                    // a target range of [0, 10], a is 0 and b is -20, giving [-20, 0].
                    lo = std::min(a, b);
                    hi = std::max(a, b);
                }
            } // namespace

            // Makes the file-local NumToInt, with its range check, available to the rest of the
            // engine.
            int64_t NumToIntChecked(const Impl &node, const Num &v) { return NumToInt(node, v); }

            const char *KindName(Kind k)
            {
                switch (k)
                {
                case Kind::Node:
                    return "Node";
                case Kind::Category:
                    return "Category";
                case Kind::Integer:
                    return "Integer";
                case Kind::IntReg:
                    return "IntReg";
                case Kind::MaskedIntReg:
                    return "MaskedIntReg";
                case Kind::Float:
                    return "Float";
                case Kind::FloatReg:
                    return "FloatReg";
                case Kind::Converter:
                    return "Converter";
                case Kind::IntConverter:
                    return "IntConverter";
                case Kind::SwissKnife:
                    return "SwissKnife";
                case Kind::IntSwissKnife:
                    return "IntSwissKnife";
                case Kind::Boolean:
                    return "Boolean";
                case Kind::Command:
                    return "Command";
                case Kind::String:
                    return "String";
                case Kind::StringReg:
                    return "StringReg";
                case Kind::Register:
                    return "Register";
                case Kind::Enumeration:
                    return "Enumeration";
                case Kind::EnumEntry:
                    return "EnumEntry";
                case Kind::Port:
                    return "Port";
                }
                // Fallback for values outside the enumeration.
                return "Node";
            }

            // Uses the shorter of two precisions that round-trips: 15 significant digits when they
            // read back as the same double, else 17. So 0.1 prints as "0.1", and 0.1 + 0.2 prints
            // as "0.30000000000000004".
            std::string FormatNumber(double v)
            {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.15g", v);
                if (std::strtod(buf, nullptr) != v)
                    std::snprintf(buf, sizeof buf, "%.17g", v);
                return buf;
            }

            // Reads from a sparse byte store split into pages of kPage bytes. Bytes never written
            // read as zero, and reading never allocates a page.
            void MemoryPort::Read(void *pBuffer, int64_t Address, int64_t Length)
            {
                // Rejects negative lengths or addresses, accesses over 1 GiB, ranges whose end
                // would overflow int64, and a null buffer with a nonzero length. A zero-length
                // access with a null buffer is accepted.
                if (Length < 0 || Address < 0 || Length > (int64_t(1) << 30) ||
                    Address > std::numeric_limits<int64_t>::max() - Length || (!pBuffer && Length))
                    throw Exception(__LINE__, __FILE__, "Read", "invalid register access",
                                    CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
                uint8_t *out = static_cast<uint8_t *>(pBuffer);
                for (int64_t i = 0; i < Length; ++i)
                {
                    const int64_t a = Address + i;
                    auto it = m_pages.find(a / kPage);
                    out[i] = it == m_pages.end() ? 0 : it->second[static_cast<size_t>(a % kPage)];
                }
            }

            void MemoryPort::Write(const void *pBuffer, int64_t Address, int64_t Length)
            {
                if (Length < 0 || Address < 0 || Length > (int64_t(1) << 30) ||
                    Address > std::numeric_limits<int64_t>::max() - Length || (!pBuffer && Length))
                    throw Exception(__LINE__, __FILE__, "Write", "invalid register access",
                                    CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
                const uint8_t *in = static_cast<const uint8_t *>(pBuffer);
                for (int64_t i = 0; i < Length; ++i)
                {
                    const int64_t a = Address + i;
                    // operator[] creates the page entry on first touch, and a new page is filled
                    // with zeros before the byte is stored.
                    std::vector<uint8_t> &page = m_pages[a / kPage];
                    if (page.empty())
                        page.assign(static_cast<size_t>(kPage), 0);
                    page[static_cast<size_t>(a % kPage)] = in[i];
                }
            }

            // Throws a GenApi exception whose text starts with "Node 'name' ". It carries the
            // node's line and the map's source name, or "GenApi" when the map has no source.
            void Fail(const Impl &node, int code, const std::string &message, const char *func)
            {
                const std::string text = "Node '" + node.name + "' " + message;
                const char *file = node.core && !node.core->source.empty() ? node.core->source.c_str() : "GenApi";
                throw Exception(node.line, file, func, text.c_str(), code);
            }

            // Cuts the map loose from its nodes. Each node is marked detached, so AccessMode
            // reports NI, and it loses its callbacks, hooks and port connection. The home objects
            // are moved into retired rather than destroyed, while the node list, name lookup, port
            // list and pending queue are emptied.
            void MapCore::Detach()
            {
                for (auto &p : impls)
                {
                    p->detached = true;
                    p->callbacks.clear();
                    p->hooks.clear();
                    p->connected = nullptr;
                }
                for (auto &h : homes)
                    retired.push_back(std::move(h));
                homes.clear();
                impls.clear();
                byName.clear();
                ports.clear();
                pending.clear();
            }

            // A lock destroyed without Finish still releases and runs the callbacks, but any
            // exception thrown by a callback is dropped.
            MapLock::~MapLock()
            {
                if (!m_released)
                    Release();
            }

            // Releases, then rethrows the first exception any callback threw.
            void MapLock::Finish()
            {
                std::exception_ptr e = Release();
                if (e)
                    std::rethrow_exception(e);
            }

            // Leaves one level of the map lock; only the outermost level, where depth reaches 0,
            // drains the pending queue. Queued flags are cleared so that later changes queue
            // again, and the callbacks are collected before the mutex is unlocked and invoked
            // after it. Each collected callback is called first with cbPostInsideLock, then with
            // cbPostOutsideLock, both outside the mutex. Callback exceptions are caught so every
            // callback runs, and the first one is returned.
            std::exception_ptr MapLock::Release()
            {
                m_released = true;
                std::vector<std::shared_ptr<CNodeCallback>> callbacks;
                // depth and pending are touched only here, while the mutex is still held.
                if (--m_core.depth == 0 && !m_core.pending.empty())
                {
                    for (Impl *n : m_core.pending)
                    {
                        n->queued = false;
                        for (auto &cb : n->callbacks)
                            callbacks.push_back(cb.second);
                    }
                    m_core.pending.clear();
                }
                m_core.mutex.unlock();
                std::exception_ptr first;
                for (ECallbackType type : {cbPostInsideLock, cbPostOutsideLock})
                    for (auto &cb : callbacks)
                    {
                        try
                        {
                            (*cb)(type);
                        }
                        catch (...)
                        {
                            if (!first)
                                first = std::current_exception();
                        }
                    }
                return first;
            }

            // Invalidates the node and everything that depends on it, walking dependents breadth
            // first. A fresh stamp from the map's counter marks the nodes visited in this call, so
            // each is handled once even through diamonds or cycles, without clearing marks
            // afterwards. Nodes with callbacks are queued once in pending for MapLock::Release.
            void Changed(Impl &node)
            {
                MapCore &core = *node.core;
                const uint64_t stamp = ++core.stampCounter;
                std::vector<Impl *> work{&node};
                node.stamp = stamp;
                for (size_t i = 0; i < work.size(); ++i)
                {
                    Impl *n = work[i];
                    n->valueValid = false;
                    n->bytesValid = false;
                    n->accessValid = false;
                    if (!n->callbacks.empty() && !n->queued)
                    {
                        n->queued = true;
                        core.pending.push_back(n);
                    }
                    for (Impl *d : n->dependents)
                        if (d->stamp != stamp)
                        {
                            d->stamp = stamp;
                            work.push_back(d);
                        }
                }
            }

            // Clears the value, byte and access caches of every node; with notify, nodes with
            // callbacks are queued the way Changed queues them.
            void InvalidateAll(MapCore &core, bool notify)
            {
                for (auto &p : core.impls)
                {
                    p->valueValid = false;
                    p->bytesValid = false;
                    p->accessValid = false;
                    if (notify && !p->callbacks.empty() && !p->queued)
                    {
                        p->queued = true;
                        core.pending.push_back(p.get());
                    }
                }
            }

            // Null for a null node or for a home that is not a value node.
            IValue *PublicValue(Impl *p) { return p ? dynamic_cast<IValue *>(p->home) : nullptr; }

            // Decides which nodes may cache their access mode. First, registers on a connected
            // port and connected ports themselves get No, because the device decides their access;
            // all others get Yes. Then No spreads to any node that references a No node, or that
            // has a pIsImplemented, pIsAvailable or pIsLocked condition with NoCache caching,
            // repeated until nothing changes. Marks only move from Yes to No, so the loop ends,
            // and every access cache is invalidated.
            void ComputeAccessCacheable(const std::vector<std::shared_ptr<Impl>> &impls)
            {
                Impl *firstPort = nullptr;
                for (auto &sp : impls)
                    if (sp->kind == Kind::Port && !firstPort)
                        firstPort = sp.get();
                for (auto &sp : impls)
                {
                    Impl &n = *sp;
                    // A register without its own pPort is judged by the first Port node in the
                    // list.
                    Impl *port = n.pPort.p ? n.pPort.p : firstPort;
                    const bool device = (n.IsRegister() && port && port->connected) ||
                                        (n.kind == Kind::Port && n.connected);
                    n.accessCacheable = device ? No : Yes;
                    n.accessValid = false;
                }
                auto conditions = [](Impl &n) {
                    std::vector<Impl *> refs;
                    for (Impl *p : {n.pValue.p, n.pIndex.p, n.pIsImplemented.p, n.pIsAvailable.p, n.pIsLocked.p,
                                    n.pPort.p, n.pLength.p, n.pIndexOffset.p, n.pCommandValue.p, n.indexDefault.ref.p})
                        if (p)
                            refs.push_back(p);
                    for (const IndexedValue &v : n.indexed)
                        if (v.ref.p)
                            refs.push_back(v.ref.p);
                    for (const Impl::Variable &v : n.variables)
                        if (v.ref.p)
                            refs.push_back(v.ref.p);
                    for (const Ref &r : n.pAddresses)
                        if (r.p)
                            refs.push_back(r.p);
                    return refs;
                };
                for (bool changed = true; changed;)
                {
                    changed = false;
                    for (auto &sp : impls)
                    {
                        Impl &n = *sp;
                        if (n.accessCacheable == No)
                            continue;
                        for (Impl *r : conditions(n))
                        {
                            // A condition node that may not cache its value makes this node's
                            // access uncacheable, as does any referenced node whose own access
                            // cannot be cached.
                            const bool isCondition = r == n.pIsImplemented.p || r == n.pIsAvailable.p || r == n.pIsLocked.p;
                            if (r->accessCacheable == No || (isCondition && r->effectiveCaching == NoCache))
                            {
                                n.accessCacheable = No;
                                changed = true;
                                break;
                            }
                        }
                    }
                }
            }

            // ---- access modes

            EAccessMode AccessMode(Impl &n)
            {
                // Detached nodes report NI without evaluating anything.
                if (n.detached)
                    return NI;
                if (n.accessValid)
                    return n.cacheAccess;
                // A node whose access is already being computed (a cycle), or a chain that is too
                // deep, yields the sentinel _CycleDetectAccesMode instead of throwing. A caller
                // that receives it from a kind rule turns it into NA below.
                if (n.computingAccess || t_depth >= kMaxDepth)
                    return _CycleDetectAccesMode;
                n.computingAccess = true;
                // Counts against the same depth as the Evaluating guard.
                ++t_depth;
                EAccessMode m = RW;
                try
                {
                    // Absent references count as readable.
                    auto readable = [](const Ref &r) { return !r.p || IsReadable(AccessMode(*r.p)); };
                    // A condition that cannot be read (its device port is not open) leaves the
                    // node not available rather than not implemented.
                    if (n.pIsImplemented.p && !IsReadable(AccessMode(*n.pIsImplemented.p)))
                        m = NA;
                    else if (n.pIsImplemented.p && !Condition(n.pIsImplemented))
                        m = NI;
                    else if (n.pIsAvailable.p && !Condition(n.pIsAvailable))
                        m = NA;
                    else
                    {
                        switch (n.kind)
                        {
                        case Kind::Category:
                        case Kind::EnumEntry:
                        case Kind::Node:
                            // Structural nodes are read-only.
                            m = RO;
                            break;
                        case Kind::Port:
                            // An unconnected port is read-write.
                            m = n.connected ? n.connected->GetAccessMode() : RW;
                            break;
                        case Kind::SwissKnife:
                        case Kind::IntSwissKnife:
                            // Formula nodes are read-only and become NA if any variable node is
                            // unreadable.
                            m = RO;
                            for (const Impl::Variable &v : n.variables)
                                if (!readable(v.ref))
                                    m = NA;
                            break;
                        case Kind::Converter:
                        case Kind::IntConverter:
                            // A converter takes its target's access, so it is writable only when
                            // the target is.
                            m = n.pValue.p ? AccessMode(*n.pValue.p) : NA;
                            for (const Impl::Variable &v : n.variables)
                                if (!readable(v.ref))
                                    m = NA;
                            break;
                        case Kind::IntReg:
                        case Kind::MaskedIntReg:
                        case Kind::FloatReg:
                        case Kind::StringReg:
                        case Kind::Register:
                        {
                            EAccessMode port = RW;
                            if (n.pPort.p)
                                port = AccessMode(*n.pPort.p);
                            // The XML access is combined with the port's; any unreadable address,
                            // index, length or index-offset node makes the register NA.
                            m = Combine(n.xmlAccess, port);
                            for (const Ref &r : n.pAddresses)
                                if (!readable(r))
                                    m = NA;
                            if (!readable(n.pIndex) || !readable(n.pLength) || !readable(n.pIndexOffset))
                                m = NA;
                            break;
                        }
                        default:
                            // Value nodes: their own value, the indexed one or the pValue node's.
                            if (n.pIndex.p)
                            {
                                // An unreadable index makes the node NA; otherwise the slot for
                                // the current index decides, and a local slot is RW.
                                if (!IsReadable(AccessMode(*n.pIndex.p)))
                                    m = NA;
                                else
                                {
                                    const IndexedValue &slot = IndexedSlot(n);
                                    m = slot.ref.p ? AccessMode(*slot.ref.p) : RW;
                                }
                            }
                            else if (n.pValue.p)
                                m = AccessMode(*n.pValue.p);
                            else
                                m = RW;
                            // Commands are written; IsDone reads their register directly.
                            if (n.kind == Kind::Command)
                                m = (n.pCommandValue.p && !readable(n.pCommandValue)) ? NA : Combine(m, WO);
                            break;
                        }
                        // A cycle found while reading a referenced node's access leaves this node
                        // NA.
                        if (m == _CycleDetectAccesMode)
                            m = NA;
                        if (n.pIsLocked.p && IsWritable(m) && Condition(n.pIsLocked))
                            m = m == RW ? RO : NA;
                        // Imposed access is applied from the XML first and then at runtime, to
                        // every mode except NI.
                        if (m != NI)
                        {
                            m = Combine(m, n.imposedXml);
                            m = Combine(m, n.imposedRuntime);
                        }
                    }
                }
                catch (const Exception &)
                {
                    // Any evaluation error inside makes the node NA; the flag and depth below are
                    // reset on this path too.
                    m = NA;
                }
                n.computingAccess = false;
                --t_depth;
                // Only nodes that ComputeAccessCacheable marked Yes keep the result; the others
                // recompute it on every call.
                if (n.accessCacheable == Yes)
                {
                    n.cacheAccess = m;
                    n.accessValid = true;
                }
                return m;
            }

            // Throws an access error that names the current mode, for example "is not readable
            // (access mode WO)".
            void CheckReadable(Impl &n, const char *func)
            {
                const EAccessMode m = AccessMode(n);
                if (!IsReadable(m))
                    Fail(n, CORVANTIS_ERR_GENICAM_ACCESS,
                         std::string("is not readable (access mode ") + AccessText(m) + ")", func);
            }

            void CheckWritable(Impl &n, const char *func)
            {
                const EAccessMode m = AccessMode(n);
                if (!IsWritable(m))
                    Fail(n, CORVANTIS_ERR_GENICAM_ACCESS,
                         std::string("is not writable (access mode ") + AccessText(m) + ")", func);
            }

            // ---- numbers

            Num GetNum(Impl &n, bool ignoreCache, bool internal)
            {
                // Float nodes give a float Num and the other numeric kinds give integer ones;
                // non-numeric kinds fail with a property error.
                if (n.IsNumericFloat())
                    return Num::Float(GetFloat(n, false, ignoreCache, internal));
                switch (n.kind)
                {
                case Kind::Boolean:
                    // Booleans give 1 or 0 according to their on/off mapping, not the raw stored
                    // value.
                    return Num::Int(GetBool(n, false, ignoreCache, internal) ? 1 : 0);
                case Kind::Command:
                case Kind::Enumeration:
                case Kind::EnumEntry:
                    // Commands, enumerations and entries read their stored number directly,
                    // bypassing the value cache that GetInt uses; internal reads skip the
                    // readability check.
                    if (!internal)
                        CheckReadable(n, "GetValue");
                    {
                        Evaluating guard(n);
                        // An entry gives its own fixed value.
                        return Num::Int(n.kind == Kind::EnumEntry ? n.entryValue : StoredInt(n, ignoreCache));
                    }
                default:
                    break;
                }
                if (n.IsNumericInt())
                    return Num::Int(GetInt(n, false, ignoreCache, internal));
                Fail(n, CORVANTIS_ERR_GENICAM_PROPERTY,
                     std::string("(") + KindName(n.kind) + ") has no numeric value", "GetValue");
            }

            // Reads an integer. It checks readability unless internal, then uses cacheI when it is
            // valid. Otherwise it computes the value by kind under the evaluation guard and caches
            // it when caching is allowed. With verify, the result is also checked against the
            // range, the valid values and the increment.
            int64_t GetInt(Impl &n, bool verify, bool ignoreCache, bool internal)
            {
                if (!internal)
                    CheckReadable(n, "GetValue");
                int64_t v;
                if (!ignoreCache && n.valueValid)
                    v = n.cacheI;
                else
                {
                    Evaluating guard(n);
                    switch (n.kind)
                    {
                    case Kind::IntReg:
                    case Kind::MaskedIntReg:
                    {
                        const int64_t len = RegisterLength(n);
                        // Lengths outside 1 to 8 bytes cannot be decoded into an int64, so they
                        // are refused before any read.
                        if (len < 1 || len > 8)
                            Fail(n, CORVANTIS_ERR_GENICAM_PROPERTY, "an integer register must be 1 to 8 bytes long",
                                 "GetValue");
                        v = DecodeInt(n, ReadBytes(n, ignoreCache));
                        break;
                    }
                    case Kind::IntSwissKnife:
                        v = NumToInt(n, EvalFormula(n, n.formula, ignoreCache, nullptr, -1));
                        break;
                    case Kind::IntConverter:
                    {
                        const Num to = GetNum(*n.pValue.p, ignoreCache, true);
                        // The value comes from the FROM formula with TO bound to the target's
                        // current value, then rounded.
                        v = NumToInt(n, EvalFormula(n, n.formulaFrom, ignoreCache, &to, SlotOf(n, "TO")));
                        break;
                    }
                    case Kind::Integer:
                    case Kind::Enumeration:
                    case Kind::Boolean:
                    case Kind::Command:
                        v = StoredInt(n, ignoreCache);
                        break;
                    case Kind::EnumEntry:
                        v = n.entryValue;
                        break;
                    default:
                        // Float kinds reached through GetInt are read as floats and rounded.
                        if (n.IsNumericFloat())
                            v = RoundToInt(n, GetFloat(n, false, ignoreCache, true));
                        else
                            Fail(n, CORVANTIS_ERR_GENICAM_PROPERTY,
                                 std::string("(") + KindName(n.kind) + ") has no integer value", "GetValue");
                    }
                    if (CacheAllowed(n))
                    {
                        n.cacheI = v;
                        n.valueValid = true;
                    }
                }
                if (verify)
                    CheckInt(n, v, "GetValue");
                return v;
            }

            // A converter's write: FROM goes through the forward formula into its pValue node.
            void WriteConverted(Impl &n, const Num &from)
            {
                // The TO formula receives the written value as FROM; its result goes to the target
                // without access or range checks there.
                const Num to = EvalFormula(n, n.formulaTo, false, &from, SlotOf(n, "FROM"));
                Impl &t = *n.pValue.p;
                if (t.IsNumericFloat())
                    SetFloat(t, to.AsDouble(), false, true);
                else
                    SetInt(t, NumToInt(n, to), false, true);
                // Changed on the converter itself drops its cached value and reaches its
                // dependents.
                Changed(n);
            }

            // Writes an integer. Outside calls check writability and then range, valid values and
            // increment before anything is written. The store runs under the evaluation guard and
            // hooks run afterwards. With verify, a readable node is read back, bypassing the
            // cache, and checked.
            void SetInt(Impl &n, int64_t v, bool verify, bool internal)
            {
                if (!internal)
                {
                    CheckWritable(n, "SetValue");
                    CheckInt(n, v, "SetValue");
                }
                {
                    Evaluating guard(n);
                    switch (n.kind)
                    {
                    case Kind::IntReg:
                    case Kind::MaskedIntReg:
                        WriteRegInt(n, v);
                        break;
                    case Kind::IntConverter:
                        WriteConverted(n, Num::Int(v));
                        break;
                    case Kind::Integer:
                    case Kind::Enumeration:
                    case Kind::Boolean:
                    case Kind::Command:
                        StoreInt(n, v);
                        break;
                    default:
                        if (n.IsNumericFloat())
                        {
                            SetFloat(n, static_cast<double>(v), false, true);
                            // Returns at once because SetFloat has already run the hooks; verify
                            // is not passed on.
                            return;
                        }
                        Fail(n, CORVANTIS_ERR_GENICAM_ACCESS,
                             std::string("(") + KindName(n.kind) + ") cannot be written", "SetValue");
                    }
                }
                RunHooks(n);
                if (verify && IsReadable(AccessMode(n)))
                    GetInt(n, true, true, true);
            }

            // Float counterpart of GetInt, caching in cacheF; integer kinds are read through
            // GetInt and converted.
            double GetFloat(Impl &n, bool verify, bool ignoreCache, bool internal)
            {
                if (!internal)
                    CheckReadable(n, "GetValue");
                double v;
                if (!ignoreCache && n.valueValid)
                    v = n.cacheF;
                else
                {
                    Evaluating guard(n);
                    switch (n.kind)
                    {
                    case Kind::FloatReg:
                        v = DecodeFloat(n, ReadBytes(n, ignoreCache));
                        break;
                    case Kind::SwissKnife:
                        v = EvalFormula(n, n.formula, ignoreCache, nullptr, -1).AsDouble();
                        break;
                    case Kind::Converter:
                    {
                        const Num to = GetNum(*n.pValue.p, ignoreCache, true);
                        v = EvalFormula(n, n.formulaFrom, ignoreCache, &to, SlotOf(n, "TO")).AsDouble();
                        break;
                    }
                    case Kind::Float:
                        v = StoredFloat(n, ignoreCache);
                        break;
                    default:
                        v = static_cast<double>(GetInt(n, false, ignoreCache, true));
                    }
                    if (CacheAllowed(n))
                    {
                        n.cacheF = v;
                        n.valueValid = true;
                    }
                }
                if (verify)
                    CheckFloat(n, v, "GetValue");
                return v;
            }

            // Float counterpart of SetInt; integer kinds receive the value rounded by RoundToInt.
            void SetFloat(Impl &n, double v, bool verify, bool internal)
            {
                if (!internal)
                {
                    CheckWritable(n, "SetValue");
                    CheckFloat(n, v, "SetValue");
                }
                {
                    Evaluating guard(n);
                    switch (n.kind)
                    {
                    case Kind::FloatReg:
                        WriteRegFloat(n, v);
                        break;
                    case Kind::Converter:
                        WriteConverted(n, Num::Float(v));
                        break;
                    case Kind::Float:
                        StoreFloat(n, v);
                        break;
                    default:
                        if (n.IsNumericInt())
                        {
                            // Returns early for the same reason as in SetInt.
                            SetInt(n, RoundToInt(n, v), false, true);
                            return;
                        }
                        Fail(n, CORVANTIS_ERR_GENICAM_ACCESS,
                             std::string("(") + KindName(n.kind) + ") cannot be written", "SetValue");
                    }
                }
                RunHooks(n);
                if (verify && IsReadable(AccessMode(n)))
                    GetFloat(n, true, true, true);
            }

            // ---- limits

            int64_t IntMin(Impl &n)
            {
                // Lowest allowed value, taken from the first source that applies. The sources, in
                // order, are a fixed Min, the pMin node, the register field's limits, the
                // converted range of an IntConverter, and the integer pValue node of an Integer
                // without pIndex. When none applies the result is INT64_MIN, and an imposed
                // minimum can then only raise it.
                int64_t v = std::numeric_limits<int64_t>::min();
                if (n.hasMin)
                    v = n.iMin;
                else if (n.pMin.p)
                    v = NumToInt(n, GetNum(*n.pMin.p, false, true));
                else if (n.kind == Kind::IntReg || n.kind == Kind::MaskedIntReg)
                {
                    int64_t max;
                    FieldLimits(n, v, max);
                }
                else if (n.kind == Kind::IntConverter && n.pValue.p)
                {
                    double lo, hi;
                    ConvertedRange(n, lo, hi);
                    // Rounded up so the result lies inside the converted range, and clamped at
                    // -9.2e18 so the cast stays within int64. Example: lo -3.5 gives -3.
                    v = static_cast<int64_t>(std::ceil(std::max(lo, -9.2e18)));
                }
                else if (n.kind == Kind::Integer && n.pValue.p && !n.pIndex.p && n.pValue.p->IsNumericInt())
                {
                    // The guard stops a pValue chain that leads back to this node.
                    Evaluating guard(n);
                    v = IntMin(*n.pValue.p);
                }
                if (n.hasImposedMin)
                    v = std::max(v, n.iImposedMin);
                return v;
            }

            int64_t IntMax(Impl &n)
            {
                // Mirror of IntMin with INT64_MAX as the default; an imposed maximum can only
                // lower the result.
                int64_t v = std::numeric_limits<int64_t>::max();
                if (n.hasMax)
                    v = n.iMax;
                else if (n.pMax.p)
                    v = NumToInt(n, GetNum(*n.pMax.p, false, true));
                else if (n.kind == Kind::IntReg || n.kind == Kind::MaskedIntReg)
                {
                    int64_t min;
                    FieldLimits(n, min, v);
                }
                else if (n.kind == Kind::IntConverter && n.pValue.p)
                {
                    double lo, hi;
                    ConvertedRange(n, lo, hi);
                    // Rounded down into the range and clamped at 9.2e18; hi 7.9 gives 7.
                    v = static_cast<int64_t>(std::floor(std::min(hi, 9.2e18)));
                }
                else if (n.kind == Kind::Integer && n.pValue.p && !n.pIndex.p && n.pValue.p->IsNumericInt())
                {
                    Evaluating guard(n);
                    v = IntMax(*n.pValue.p);
                }
                if (n.hasImposedMax)
                    v = std::min(v, n.iImposedMax);
                return v;
            }

            int64_t IntInc(Impl &n)
            {
                // Defaults to 1 and uses the same source order as IntMin, without the register and
                // converter cases.
                int64_t v = 1;
                if (n.hasInc)
                    v = n.iInc;
                else if (n.pInc.p)
                    v = NumToInt(n, GetNum(*n.pInc.p, false, true));
                else if (n.kind == Kind::Integer && n.pValue.p && !n.pIndex.p && n.pValue.p->IsNumericInt())
                {
                    Evaluating guard(n);
                    v = IntInc(*n.pValue.p);
                }
                // A zero or negative increment from XML or pInc is treated as 1.
                return v > 0 ? v : 1;
            }

            // Any list of valid values wins. A float reports an increment only when one is
            // defined, while integers always have a fixed increment of at least 1.
            EIncMode IncMode(Impl &n)
            {
                if (!n.iValidSet.empty() || !n.fValidSet.empty())
                    return listIncrement;
                if (n.IsNumericFloat())
                    return FloatHasInc(n) ? fixedIncrement : noIncrement;
                return fixedIncrement;
            }

            double FloatMin(Impl &n)
            {
                // Like IntMin for floats. The sources are a fixed Min, pMin, the float register's
                // type range (-FLT_MAX for 4 bytes), the converted range, the pValue node's
                // minimum for a Float without pIndex, or the integer minimum for integer kinds;
                // -DBL_MAX otherwise.
                double v = -DBL_MAX;
                if (n.hasMin)
                    v = n.fMin;
                else if (n.pMin.p)
                    v = GetNum(*n.pMin.p, false, true).AsDouble();
                else if (n.kind == Kind::FloatReg)
                    v = RegisterLength(n) == 4 ? -FLT_MAX : -DBL_MAX;
                else if (n.kind == Kind::Converter && n.pValue.p)
                {
                    double hi;
                    ConvertedRange(n, v, hi);
                }
                else if (n.kind == Kind::Float && n.pValue.p && !n.pIndex.p)
                {
                    Evaluating guard(n);
                    Impl &t = *n.pValue.p;
                    if (t.IsNumericFloat())
                        v = FloatMin(t);
                    else if (t.IsNumericInt())
                        v = static_cast<double>(IntMin(t));
                }
                else if (n.IsNumericInt())
                    v = static_cast<double>(IntMin(n));
                if (n.hasImposedMin)
                    v = std::max(v, n.fImposedMin);
                return v;
            }

            double FloatMax(Impl &n)
            {
                // Mirror of FloatMin, defaulting to DBL_MAX; an imposed maximum can only lower the
                // result.
                double v = DBL_MAX;
                if (n.hasMax)
                    v = n.fMax;
                else if (n.pMax.p)
                    v = GetNum(*n.pMax.p, false, true).AsDouble();
                else if (n.kind == Kind::FloatReg)
                    v = RegisterLength(n) == 4 ? FLT_MAX : DBL_MAX;
                else if (n.kind == Kind::Converter && n.pValue.p)
                {
                    double lo;
                    ConvertedRange(n, lo, v);
                }
                else if (n.kind == Kind::Float && n.pValue.p && !n.pIndex.p)
                {
                    Evaluating guard(n);
                    Impl &t = *n.pValue.p;
                    if (t.IsNumericFloat())
                        v = FloatMax(t);
                    else if (t.IsNumericInt())
                        v = static_cast<double>(IntMax(t));
                }
                else if (n.IsNumericInt())
                    v = static_cast<double>(IntMax(n));
                if (n.hasImposedMax)
                    v = std::min(v, n.fImposedMax);
                return v;
            }

            // A float has an increment only when one is given as a value or as a node.
            bool FloatHasInc(Impl &n) { return n.hasInc || n.pInc.p != nullptr; }

            double FloatInc(Impl &n)
            {
                if (n.hasInc)
                    return n.fInc;
                if (n.pInc.p)
                    return GetNum(*n.pInc.p, false, true).AsDouble();
                // Zero means no increment; CheckFloat skips the step check for any increment that
                // is not above zero.
                return 0.0;
            }

            // ---- booleans, commands, strings, registers

            bool GetBool(Impl &n, bool verify, bool ignoreCache, bool internal)
            {
                if (!internal)
                    CheckReadable(n, "GetValue");
                // The raw number shares cacheI and valueValid with GetInt.
                int64_t raw;
                {
                    Evaluating guard(n);
                    if (!ignoreCache && n.valueValid)
                        raw = n.cacheI;
                    else
                    {
                        raw = StoredInt(n, ignoreCache);
                        if (CacheAllowed(n))
                        {
                            n.cacheI = raw;
                            n.valueValid = true;
                        }
                    }
                }
                // The on value is checked first, so it wins if the on and off values are equal.
                if (raw == n.onValue)
                    return true;
                if (raw == n.offValue)
                    return false;
                if (verify)
                    Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                         "value " + std::to_string(raw) + " is neither the on value " + std::to_string(n.onValue) +
                             " nor the off value " + std::to_string(n.offValue),
                         "GetValue");
                // Without verify, any raw value other than the off value counts as true. With on 1
                // and off 0, a raw 5 reads as true, while verify makes it an error.
                return raw != n.offValue;
            }

            void SetBool(Impl &n, bool value, bool verify, bool internal)
            {
                if (!internal)
                    CheckWritable(n, "SetValue");
                {
                    Evaluating guard(n);
                    // No range check is made; only the on or the off value is ever stored.
                    StoreInt(n, value ? n.onValue : n.offValue);
                }
                RunHooks(n);
                if (verify && IsReadable(AccessMode(n)))
                    GetBool(n, true, true, true);
            }

            // Writes the command value, taken from pCommandValue or the fixed value, through
            // StoreInt; hooks run afterwards, and verify has no effect.
            void Execute(Impl &n, bool verify, bool internal)
            {
                if (!internal)
                    CheckWritable(n, "Execute");
                {
                    Evaluating guard(n);
                    const int64_t cv = n.pCommandValue.p ? NumToInt(n, GetNum(*n.pCommandValue.p, false, true))
                                                         : n.commandValue;
                    StoreInt(n, cv);
                    if (!n.pValue.p && !n.pIndex.p)
                        n.iValue = 0; // a command without a device register completes at once
                }
                RunHooks(n);
                (void)verify;
            }

            // A command counts as done when it has no pValue or its pValue is unreadable;
            // otherwise it is running while the pValue still reads the command value. Example:
            // with command value 1 and a register that still reads 1, IsDone stays false until the
            // device changes the register.
            bool IsDone(Impl &n, bool verify)
            {
                (void)verify;
                if (!n.pValue.p || !IsReadable(AccessMode(*n.pValue.p)))
                    return true;
                Evaluating guard(n);
                const int64_t cv =
                    n.pCommandValue.p ? NumToInt(n, GetNum(*n.pCommandValue.p, false, true)) : n.commandValue;
                // The pValue is read bypassing the cache, so each poll reaches the source.
                return NumToInt(n, GetNum(*n.pValue.p, true, true)) != cv;
            }

            // Reads text from the first source that applies: a string register up to its first
            // zero byte or its full length, a pValue node's text, the local value, or the ToString
            // text of other kinds. The result is kept in cacheS when caching is allowed; verify
            // has no effect.
            std::string GetString(Impl &n, bool verify, bool ignoreCache, bool internal)
            {
                (void)verify;
                if (!internal)
                    CheckReadable(n, "GetValue");
                if (!ignoreCache && n.valueValid)
                    return n.cacheS;
                std::string v;
                {
                    Evaluating guard(n);
                    if (n.kind == Kind::StringReg)
                    {
                        const std::vector<uint8_t> &b = ReadBytes(n, ignoreCache);
                        size_t len = 0;
                        while (len < b.size() && b[len])
                            ++len;
                        v.assign(reinterpret_cast<const char *>(b.data()), len);
                    }
                    else if (n.pValue.p)
                        v = GetString(*n.pValue.p, false, ignoreCache, true);
                    else if (n.kind == Kind::String)
                        v = n.sValue;
                    else
                        v = ToString(n, false, ignoreCache);
                }
                if (CacheAllowed(n))
                {
                    n.cacheS = v;
                    n.valueValid = true;
                }
                return v;
            }

            // Writes text. A string register gets it zero-padded to its full length, and a pValue
            // node gets the same text. A local String node takes it within maxLength, where a
            // negative maxLength means no limit. Other kinds parse it through FromString.
            void SetString(Impl &n, const std::string &value, bool verify, bool internal)
            {
                if (!internal)
                    CheckWritable(n, "SetValue");
                {
                    Evaluating guard(n);
                    if (n.kind == Kind::StringReg)
                    {
                        const int64_t len = RegisterLength(n);
                        if (static_cast<int64_t>(value.size()) > len)
                            Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                                 "text of " + std::to_string(value.size()) + " bytes is longer than the maximum " +
                                     std::to_string(len),
                                 "SetValue");
                        std::vector<uint8_t> bytes(static_cast<size_t>(len), 0);
                        // Example: length 8 and "abc" give the three characters followed by five
                        // zero bytes; a text of exactly the register length carries no terminating
                        // zero.
                        std::memcpy(bytes.data(), value.data(), value.size());
                        WriteBytes(n, bytes);
                    }
                    else if (n.pValue.p)
                        SetString(*n.pValue.p, value, false, true);
                    else if (n.kind == Kind::String)
                    {
                        if (n.maxLength >= 0 && static_cast<int64_t>(value.size()) > n.maxLength)
                            Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                                 "text of " + std::to_string(value.size()) + " bytes is longer than the maximum " +
                                     std::to_string(n.maxLength),
                                 "SetValue");
                        n.sValue = value;
                        Changed(n);
                    }
                    else
                        FromString(n, value, false, true);
                }
                RunHooks(n);
                if (verify && IsReadable(AccessMode(n)))
                    GetString(n, false, true, true);
            }

            // Length comes from pLength when given, else the fixed length. It must lie between 0
            // and 16 MiB, which also bounds the buffer in ReadBytes.
            int64_t RegisterLength(Impl &n)
            {
                int64_t len = n.length;
                if (n.pLength.p)
                    len = NumToInt(n, GetNum(*n.pLength.p, false, true));
                if (len < 0 || len > (int64_t(1) << 24))
                    Fail(n, CORVANTIS_ERR_GENICAM_PROPERTY, "has an invalid length " + std::to_string(len), "GetLength");
                return len;
            }

            // Address = fixed address + every pAddress value + index × offset. It is computed in
            // unsigned arithmetic, so overflow wraps. Example: 0x1000 plus a pAddress of 0x20 plus
            // index 3 at offset 4 gives 0x102C.
            int64_t RegisterAddress(Impl &n)
            {
                uint64_t addr = static_cast<uint64_t>(n.address);
                for (const Ref &r : n.pAddresses)
                    if (r.p)
                        addr += static_cast<uint64_t>(NumToInt(n, GetNum(*r.p, false, true)));
                if (n.pIndex.p)
                {
                    const int64_t offset =
                        n.pIndexOffset.p ? NumToInt(n, GetNum(*n.pIndexOffset.p, false, true)) : n.indexOffset;
                    addr += static_cast<uint64_t>(NumToInt(n, GetNum(*n.pIndex.p, false, true))) *
                            static_cast<uint64_t>(offset);
                }
                return static_cast<int64_t>(addr);
            }

            // Copies the first length bytes of the register into buffer. Arguments are checked
            // before the access mode, and length may not exceed the register length; a shorter
            // read copies the leading bytes.
            void GetRegister(Impl &n, uint8_t *buffer, int64_t length, bool verify, bool ignoreCache, bool internal)
            {
                if (!n.IsRegister())
                    Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, "is no register", "Register");
                (void)verify;
                if (length < 0)
                    Fail(n, CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "cannot read a negative length", "Get");
                if (!buffer && length > 0)
                    Fail(n, CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "cannot read into a null buffer", "Get");
                if (!internal)
                    CheckReadable(n, "Get");
                Evaluating guard(n);
                const int64_t len = RegisterLength(n);
                if (length > len)
                    Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                         "cannot read " + std::to_string(length) + " bytes from a register of " + std::to_string(len) +
                             " bytes",
                         "Get");
                const std::vector<uint8_t> &b = ReadBytes(n, ignoreCache);
                const size_t count = std::min(static_cast<size_t>(length), b.size());
                if (count)
                    std::memcpy(buffer, b.data(), count);
            }

            // Writes the first length bytes of the register. A shorter write first reads the
            // current bytes straight from the port and keeps the rest: writing 2 bytes into a
            // 4-byte register replaces bytes 0 and 1 and leaves 2 and 3. Hooks run afterwards;
            // verify has no effect.
            void SetRegister(Impl &n, const uint8_t *buffer, int64_t length, bool verify, bool internal)
            {
                if (!n.IsRegister())
                    Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, "is no register", "Register");
                (void)verify;
                if (length < 0)
                    Fail(n, CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "cannot write a negative length", "Set");
                if (!buffer && length > 0)
                    Fail(n, CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "cannot write from a null buffer", "Set");
                if (!internal)
                    CheckWritable(n, "Set");
                {
                    Evaluating guard(n);
                    const int64_t len = RegisterLength(n);
                    if (length > len)
                        Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                             "cannot write " + std::to_string(length) + " bytes into a register of " +
                                 std::to_string(len) + " bytes",
                             "Set");
                    std::vector<uint8_t> bytes;
                    if (length < len)
                        bytes = ReadBytes(n, true);
                    // Brings the buffer to the full register length. When no read was needed, all
                    // the zeros are then overwritten from buffer.
                    bytes.resize(static_cast<size_t>(len), 0);
                    if (length)
                        std::memcpy(bytes.data(), buffer, static_cast<size_t>(length));
                    WriteBytes(n, bytes);
                }
                RunHooks(n);
            }

            // ---- enumerations

            bool EntryAvailable(Impl &entry) { return IsAvailable(AccessMode(entry)); }

            // Returns the first entry with that value whose access mode counts as implemented, or
            // null when there is none. NI entries are skipped, so a value shared with one of them
            // still finds the other entry.
            Impl *EntryByValue(Impl &e, int64_t value)
            {
                for (Ref &r : e.entries)
                    if (r.p && r.p->entryValue == value && IsImplemented(AccessMode(*r.p)))
                        return r.p;
                return nullptr;
            }

            // Same search by symbolic name.
            Impl *EntryByName(Impl &e, const std::string &symbolic)
            {
                for (Ref &r : e.entries)
                    if (r.p && r.p->symbolic == symbolic && IsImplemented(AccessMode(*r.p)))
                        return r.p;
                return nullptr;
            }

            // Entry of the current value, read with a readability check. Without verify, a value
            // that matches no implemented entry gives null.
            Impl *CurrentEntry(Impl &e, bool verify, bool ignoreCache)
            {
                const int64_t v = GetInt(e, false, ignoreCache, false);
                Impl *entry = EntryByValue(e, v);
                if (!entry && verify)
                    Fail(e, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                         "value " + std::to_string(v) + " is no entry of the enumeration", "GetCurrentEntry");
                return entry;
            }

            // Checks in order that the entry exists and is implemented, then for outside calls
            // that it is available and the enumeration is writable. The value is written
            // internally, so SetInt applies no integer range check.
            void SetEnumSymbolic(Impl &e, const std::string &symbolic, bool verify, bool internal)
            {
                Impl *entry = EntryByName(e, symbolic);
                if (!entry)
                    Fail(e, CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "has no entry '" + symbolic + "'", "FromString");
                if (!internal && !EntryAvailable(*entry))
                    Fail(e, CORVANTIS_ERR_GENICAM_ACCESS, "entry '" + symbolic + "' is not available", "FromString");
                if (!internal)
                    CheckWritable(e, "FromString");
                SetInt(e, entry->entryValue, verify, true);
            }

            // ---- text

            std::string ToString(Impl &n, bool verify, bool ignoreCache)
            {
                // Each kind has its own text form; numeric kinds fall through to the formatting
                // below.
                switch (n.kind)
                {
                case Kind::Enumeration:
                {
                    Impl *entry = CurrentEntry(n, verify, ignoreCache);
                    // Unlike CurrentEntry without verify, a value with no entry is always an error
                    // here.
                    if (!entry)
                        Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                             "value " + std::to_string(GetInt(n, false, false, true)) + " is no entry of the enumeration",
                             "ToString");
                    return entry->symbolic;
                }
                case Kind::EnumEntry:
                    return n.symbolic;
                case Kind::Boolean:
                    return GetBool(n, verify, ignoreCache) ? "1" : "0";
                case Kind::String:
                case Kind::StringReg:
                    return GetString(n, verify, ignoreCache);
                case Kind::Category:
                    return std::string();
                case Kind::Register:
                {
                    CheckReadable(n, "ToString");
                    Evaluating guard(n);
                    const std::vector<uint8_t> &b = ReadBytes(n, ignoreCache);
                    // Two uppercase hex digits per byte after "0x": bytes {0x0A, 0xFF} give
                    // "0x0AFF", and an empty register gives "0x".
                    static const char hex[] = "0123456789ABCDEF";
                    std::string s = "0x";
                    for (uint8_t c : b)
                    {
                        s += hex[c >> 4];
                        s += hex[c & 15];
                    }
                    return s;
                }
                case Kind::Command:
                    CheckReadable(n, "ToString");
                    // "1" once the command is done, "0" while it runs.
                    return IsDone(n, verify) ? "1" : "0";
                case Kind::Port:
                case Kind::Node:
                    Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, "has no value", "ToString");
                default:
                    break;
                }
                if (n.IsNumericFloat())
                    return FormatNumber(GetFloat(n, verify, ignoreCache));
                const int64_t v = GetInt(n, verify, ignoreCache);
                char buf[64];
                switch (n.representation)
                {
                case HexNumber:
                    // Printed as the unsigned 64-bit pattern, so -1 shows as 0xFFFFFFFFFFFFFFFF.
                    std::snprintf(buf, sizeof buf, "0x%" PRIX64, static_cast<uint64_t>(v));
                    return buf;
                case IPV4Address:
                    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", unsigned((v >> 24) & 255), unsigned((v >> 16) & 255),
                                  unsigned((v >> 8) & 255), unsigned(v & 255));
                    return buf;
                case MACAddress:
                    // Uses the low 48 bits, written as six uppercase hex pairs.
                    std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", unsigned((v >> 40) & 255),
                                  unsigned((v >> 32) & 255), unsigned((v >> 24) & 255), unsigned((v >> 16) & 255),
                                  unsigned((v >> 8) & 255), unsigned(v & 255));
                    return buf;
                default:
                    return std::to_string(v);
                }
            }

            namespace
            {
                // Shared error for text that does not parse as the named kind; never returns.
                [[noreturn]] void BadText(Impl &n, const std::string &text, const char *what)
                {
                    Fail(n, CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "cannot convert '" + text + "' to " + what,
                         "FromString");
                }

                // Parses integer text in the forms ToString writes: dotted IPv4, colon-separated
                // MAC, 0x hex or decimal. Spaces and tabs are allowed around the text.
                int64_t ParseInt(Impl &n, const std::string &text)
                {
                    const char *s = text.c_str();
                    while (*s == ' ' || *s == '\t')
                        ++s;
                    unsigned a, b, c, d;
                    char tail;
                    if (std::sscanf(s, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a < 256 && b < 256 &&
                        c < 256 && d < 256)
                        return (int64_t(a) << 24) | (int64_t(b) << 16) | (int64_t(c) << 8) | int64_t(d);
                    unsigned m[6];
                    // Six hex groups, each at most 255, are combined most significant first.
                    if (std::sscanf(s, "%x:%x:%x:%x:%x:%x%c", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &tail) == 6)
                    {
                        int64_t v = 0;
                        for (unsigned x : m)
                        {
                            if (x > 255)
                                BadText(n, text, "an integer");
                            v = (v << 8) | x;
                        }
                        return v;
                    }
                    errno = 0;
                    char *end = nullptr;
                    int64_t v;
                    if ((s[0] == '0' && (s[1] == 'x' || s[1] == 'X')))
                        v = static_cast<int64_t>(std::strtoull(s + 2, &end, 16));
                    else
                        v = std::strtoll(s, &end, 10);
                    // Text with no digits, or a decimal value outside int64, is refused.
                    if (end == s || errno == ERANGE)
                        BadText(n, text, "an integer");
                    while (*end == ' ' || *end == '\t')
                        ++end;
                    // Anything other than trailing spaces or tabs makes the text invalid.
                    if (*end)
                        BadText(n, text, "an integer");
                    return v;
                }

                // Parses a float with strtod, which skips leading whitespace and accepts forms
                // such as exponents, "inf" and "nan"; only spaces or tabs may follow the number.
                double ParseFloat(Impl &n, const std::string &text)
                {
                    const char *s = text.c_str();
                    char *end = nullptr;
                    errno = 0;
                    const double v = std::strtod(s, &end);
                    if (end == s)
                        BadText(n, text, "a number");
                    while (*end == ' ' || *end == '\t')
                        ++end;
                    if (*end)
                        BadText(n, text, "a number");
                    return v;
                }
            } // namespace

            // Sets a node from text according to its kind, passing verify and internal on to the
            // typed setter.
            void FromString(Impl &n, const std::string &text, bool verify, bool internal)
            {
                switch (n.kind)
                {
                case Kind::Enumeration:
                    SetEnumSymbolic(n, text, verify, internal);
                    return;
                case Kind::Boolean:
                {
                    // Case-insensitive: "1", "true", "0" and "false" are accepted, so "TRUE" works
                    // too.
                    std::string t;
                    for (char c : text)
                        t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    bool v;
                    if (t == "1" || t == "true")
                        v = true;
                    else if (t == "0" || t == "false")
                        v = false;
                    else
                        BadText(n, text, "a boolean");
                    SetBool(n, v, verify, internal);
                    return;
                }
                case Kind::String:
                case Kind::StringReg:
                    SetString(n, text, verify, internal);
                    return;
                case Kind::Command:
                    // Any text executes the command; its content is ignored.
                    Execute(n, verify, internal);
                    return;
                case Kind::Register:
                {
                    // Hex byte pairs with an optional 0x prefix, such as "0x0AFF" for bytes 0x0A
                    // and 0xFF; an odd digit count or a non-hex pair fails. The bytes go through
                    // SetRegister, so a shorter text keeps the register's remaining bytes.
                    std::string hex = text;
                    if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X'))
                        hex = hex.substr(2);
                    if (hex.size() % 2)
                        BadText(n, text, "register bytes");
                    std::vector<uint8_t> bytes;
                    for (size_t i = 0; i < hex.size(); i += 2)
                    {
                        const char pair[3] = {hex[i], hex[i + 1], 0};
                        char *end = nullptr;
                        const long v = std::strtol(pair, &end, 16);
                        if (end != pair + 2)
                            BadText(n, text, "register bytes");
                        bytes.push_back(static_cast<uint8_t>(v));
                    }
                    SetRegister(n, bytes.data(), static_cast<int64_t>(bytes.size()), verify, internal);
                    return;
                }
                case Kind::Category:
                case Kind::EnumEntry:
                case Kind::Port:
                case Kind::Node:
                    Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, "cannot be written", "FromString");
                default:
                    break;
                }
                // Float kinds parse with ParseFloat and all other kinds with ParseInt; the typed
                // setter then applies its checks.
                if (n.IsNumericFloat())
                    SetFloat(n, ParseFloat(n, text), verify, internal);
                else
                    SetInt(n, ParseInt(n, text), verify, internal);
            }

            // Reports whether reading the value now would come from a cache. Kinds without a
            // computed value, and value nodes that hold their own value, always count as current.
            // All others depend on the value or byte cache.
            bool IsValueCacheValid(Impl &n)
            {
                if (n.kind == Kind::Category || n.kind == Kind::EnumEntry || n.kind == Kind::Port)
                    return true;
                if ((n.kind == Kind::Integer || n.kind == Kind::Float || n.kind == Kind::String ||
                     n.kind == Kind::Boolean || n.kind == Kind::Enumeration || n.kind == Kind::Command) &&
                    !n.pValue.p && !n.pIndex.p)
                    return true;
                return n.valueValid || n.bytesValid;
            }

            // Appends to out the nodes linked to n in the given way, each only once.
            void Children(Impl &n, ELinkType type, std::vector<Impl *> &out)
            {
                // A node already in out, including anything there before the call, is not added
                // again; first-found order is kept.
                auto add = [&](Impl *p) {
                    if (p && std::find(out.begin(), out.end(), p) == out.end())
                        out.push_back(p);
                };
                auto addRefs = [&](const std::vector<Ref> &refs) {
                    for (const Ref &r : refs)
                        add(r.p);
                };
                switch (type)
                {
                case ctParentNodes:
                    for (Impl *p : n.parents)
                        add(p);
                    break;
                case ctDependingNodes:
                    for (Impl *p : n.dependents)
                        add(p);
                    break;
                case ctInvalidatingChildren:
                    addRefs(n.pInvalidators);
                    break;
                case ctWritingChildren:
                    // Nodes that a write of n writes into.
                    add(n.pValue.p);
                    addRefs(n.pValueCopies);
                    for (const IndexedValue &v : n.indexed)
                        add(v.ref.p);
                    add(n.indexDefault.ref.p);
                    break;
                case ctReadingChildren:
                case ctTerminalNodes:
                {
                    std::vector<Impl *> direct;
                    auto d = [&](Impl *p) {
                        if (p && std::find(direct.begin(), direct.end(), p) == direct.end())
                            direct.push_back(p);
                    };
                    // Every node that n reads for its value, limits, access, address, entries or
                    // features.
                    for (Impl *p : {n.pValue.p, n.pMin.p, n.pMax.p, n.pInc.p, n.pIndex.p, n.pIsImplemented.p,
                                    n.pIsAvailable.p, n.pIsLocked.p, n.pLength.p, n.pPort.p, n.pCommandValue.p,
                                    n.pIndexOffset.p, n.indexDefault.ref.p})
                        d(p);
                    for (const Ref &r : n.pAddresses)
                        d(r.p);
                    for (const Ref &r : n.entries)
                        d(r.p);
                    for (const Ref &r : n.pFeatures)
                        d(r.p);
                    for (const IndexedValue &v : n.indexed)
                        d(v.ref.p);
                    for (const Impl::Variable &v : n.variables)
                        d(v.ref.p);
                    if (type == ctReadingChildren)
                    {
                        for (Impl *p : direct)
                            add(p);
                        break;
                    }
                    // Terminal nodes: the registers and local values at the end of the value chain.
                    std::vector<Impl *> stack{&n};
                    // Visited nodes, so that a cyclic chain ends.
                    std::vector<Impl *> seen;
                    while (!stack.empty())
                    {
                        Impl *c = stack.back();
                        stack.pop_back();
                        if (std::find(seen.begin(), seen.end(), c) != seen.end())
                            continue;
                        seen.push_back(c);
                        // A register, or a value node holding its own value, ends the chain and is
                        // reported; n itself is reported when it is one.
                        if (c->IsRegister() || ((c->kind == Kind::Integer || c->kind == Kind::Float ||
                                                 c->kind == Kind::String || c->kind == Kind::Boolean ||
                                                 c->kind == Kind::Enumeration || c->kind == Kind::Command) &&
                                                !c->pValue.p && !c->pIndex.p))
                        {
                            add(c);
                            continue;
                        }
                        // Only value paths are followed (pValue, indexed references and formula
                        // variables), not limits or conditions.
                        for (Impl *p : {c->pValue.p})
                            if (p)
                                stack.push_back(p);
                        for (const IndexedValue &v : c->indexed)
                            if (v.ref.p)
                                stack.push_back(v.ref.p);
                        for (const Impl::Variable &v : c->variables)
                            if (v.ref.p)
                                stack.push_back(v.ref.p);
                    }
                    break;
                }
                }
            }
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis
