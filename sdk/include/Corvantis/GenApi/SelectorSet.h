#ifndef CORVANTIS_GENAPI_SELECTORSET_H
#define CORVANTIS_GENAPI_SELECTORSET_H

#include <vector>

#include "Node.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Steps through every combination of the selectors of a feature (the selectors that
        // select it, directly or through other selectors), odometer fashion: the last
        // selector turns fastest. Restore puts back the values found by SetFirst.
        class CORV_API CSelectorSet : virtual public Node
        {
          public:
            explicit CSelectorSet(INode *pBase);
            ~CSelectorSet() override;
            bool IsEmpty();
            // Sets every selector to its first value; false when there are no selectors.
            bool SetFirst();
            // Advances to the next combination (with Tick false, writes the current one
            // again); false once every combination was visited.
            bool SetNext(bool Tick = true);
            void Restore();
            // The current combination, as "Selector1=Value1 Selector2=Value2".
            gcstring ToString();
            // The selectors, outermost first; with Incremental only those that changed on the
            // last step.
            void GetSelectorList(FeatureList_t &SelectorList, bool Incremental = false);

          private:
            struct Digit;
            std::vector<Digit *> m_Digits;
            std::vector<gcstring> m_Saved;
            std::vector<size_t> m_Changed;
            void Collect(INode *pNode, int depth);
            void ApplyDigit(size_t i);
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
