#ifndef CORVANTIS_GENAPI_FEATUREBAG_H
#define CORVANTIS_GENAPI_FEATUREBAG_H

#include <iosfwd>

#include "INodeMap.h"
#include "IPersistScript.h"
#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A saved set of feature values that can be written back to a node map. Its text form
        // has one feature a line, "Name<TAB>Value", and comment lines starting with '#'.
        // Selected features are stored once per selector setting, each preceded by the
        // selector values, so replaying the lines in order restores every setting.
        class CORV_API CFeatureBag : public IPersistScript
        {
          public:
            CFeatureBag();
            CFeatureBag(const CFeatureBag &other);
            CFeatureBag &operator=(const CFeatureBag &other);
            ~CFeatureBag() override;

            void SetInfo(gcstring &Info) override;
            void PersistFeature(IValue &item) override;

            // Stores the map's streamable features (at most MaxNumPersistSkriptEntries lines,
            // -1 for all); returns the number of lines in the bag.
            int64_t StoreToBag(INodeMap *pNodeMap, const int MaxNumPersistSkriptEntries = -1);
            // Writes the lines back, in order; lines that fail are retried while a pass makes
            // progress (a value may depend on one written later). With Verify each value is
            // read back and compared. Returns whether every line was restored; the messages of
            // the lines that failed are appended to pErrorList when given. Throws only for a
            // null map.
            bool LoadFromBag(INodeMap *pNodeMap, bool Verify = true, gcstring_vector *pErrorList = nullptr);
            bool operator==(const CFeatureBag &FeatureBag) const;
            void *GetFeatureBagHandle();

            // The bag as text, and the reverse (which replaces the bag's content).
            gcstring ToString() const;
            void FromString(const gcstring &Text);

            friend CORV_API std::ostream &operator<<(std::ostream &ostrm, const CFeatureBag &FeatureBag);
            friend CORV_API std::istream &operator>>(std::istream &istrm, CFeatureBag &FeatureBag);

          private:
            struct Impl;
            Impl *m_pImpl;
        };

        CORV_API std::ostream &operator<<(std::ostream &ostrm, const CFeatureBag &FeatureBag);
        CORV_API std::istream &operator>>(std::istream &istrm, CFeatureBag &FeatureBag);
        // Skips the comment lines (starting with '#') and blank lines at the stream's position.
        CORV_API std::istream &EatComments(std::istream &is);
    } // namespace GenApi
} // namespace Corvantis

#endif
