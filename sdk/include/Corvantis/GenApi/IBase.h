/*
 * Holds the root interface every GenApi node derives from, whose only duty is reporting an access
 * mode, and free inline helpers built on it. The Is* tests turn an access mode into yes/no
 * answers. Pointer, reference and raw-mode overloads share one rule set. The Combine overloads
 * merge two attributes of a value reached through two nodes, so the result is never looser than
 * either input.
 */
#ifndef CORVANTIS_GENAPI_IBASE_H
#define CORVANTIS_GENAPI_IBASE_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Root of every GenApi interface.
        class CORV_API IBase
        {
          public:
            virtual ~IBase() = default;
            // Every access test below reduces to this one call.
            virtual EAccessMode GetAccessMode() const = 0;
        };

        // Access-mode tests. Undefined modes count as available, neither readable nor writable.
        inline bool IsImplemented(EAccessMode AccessMode) { return AccessMode != NI; }
        // NI and NA are unavailable, and every other mode, including undefined ones, counts as
        // available.
        inline bool IsAvailable(EAccessMode AccessMode) { return !(AccessMode == NI || AccessMode == NA); }
        inline bool IsReadable(EAccessMode AccessMode) { return AccessMode == RO || AccessMode == RW; }
        inline bool IsWritable(EAccessMode AccessMode) { return AccessMode == WO || AccessMode == RW; }

        // A null node counts as not implemented.
        inline bool IsImplemented(const IBase *p) { return p && IsImplemented(p->GetAccessMode()); }
        // The pointer overloads short-circuit on null before any virtual call, so a null node
        // answers false to every test.
        inline bool IsAvailable(const IBase *p) { return p && IsAvailable(p->GetAccessMode()); }
        inline bool IsReadable(const IBase *p) { return p && IsReadable(p->GetAccessMode()); }
        inline bool IsWritable(const IBase *p) { return p && IsWritable(p->GetAccessMode()); }
        // The reference overloads do no null check; the caller must pass a real object.
        inline bool IsImplemented(const IBase &r) { return IsImplemented(r.GetAccessMode()); }
        inline bool IsAvailable(const IBase &r) { return IsAvailable(r.GetAccessMode()); }
        inline bool IsReadable(const IBase &r) { return IsReadable(r.GetAccessMode()); }
        inline bool IsWritable(const IBase &r) { return IsWritable(r.GetAccessMode()); }

        inline bool IsVisible(EVisibility Visibility, EVisibility MaxVisiblity)
        {
            // This relies on the enum's integer order: a visibility passes when its value does not
            // exceed the maximum allowed.
            return static_cast<int>(MaxVisiblity) >= static_cast<int>(Visibility);
        }
        inline bool IsCacheable(ECachingMode CachingMode) { return CachingMode != NoCache; }

        // The access mode of a value reached through two nodes (for example a node and its pValue).
        inline EAccessMode Combine(EAccessMode Peter, EAccessMode Paul)
        {
            // The order of checks matters: NI beats NA, and NA beats everything else.
            if (Peter == NI || Paul == NI)
                return NI;
            if (Peter == NA || Paul == NA)
                return NA;
            // This check must come before the WO test, or RO combined with WO would wrongly give
            // WO instead of NA, since no access works through both.
            if ((Peter == RO && Paul == WO) || (Peter == WO && Paul == RO))
                return NA;
            // From here on, neither input is NI or NA, and they are not the RO/WO pair. For
            // example, RW and WO give WO, RO and RW give RO, and RW and RW give RW.
            if (Peter == WO || Paul == WO)
                return WO;
            if (Peter == RO || Paul == RO)
                return RO;
            return RW;
        }
        inline EVisibility Combine(EVisibility Peter, EVisibility Paul)
        {
            // The stricter visibility wins. For example, Expert combined with Beginner gives
            // Expert.
            if (Peter == Invisible || Paul == Invisible)
                return Invisible;
            if (Peter == Guru || Paul == Guru)
                return Guru;
            if (Peter == Expert || Paul == Expert)
                return Expert;
            return Beginner;
        }
        inline ECachingMode Combine(ECachingMode Peter, ECachingMode Paul)
        {
            // NoCache dominates WriteAround, which dominates WriteThrough.
            if (Peter == NoCache || Paul == NoCache)
                return NoCache;
            if (Peter == WriteAround || Paul == WriteAround)
                return WriteAround;
            return WriteThrough;
        }
    } // namespace GenApi
} // namespace Corvantis

#endif
